#include "graphics/window.h"

#include "audio/sound_manager.h"
#include "core/game.h"
#include "graphics/graphics_manager.h"
#include "input/editor_cursor.h"

#include <iostream>

namespace Trel {

bool Window::cursorHidden = false;

Window::Window(std::unique_ptr<platform::NativeWindow> native) : native_(std::move(native)) {
    desktopWidth = static_cast<float>(native_->ClientWidth());
    desktopHeight = static_cast<float>(native_->ClientHeight());
    std::cout << "Client Resolution: " << desktopWidth << " x " << desktopHeight << std::endl;
    width = static_cast<int32_t>(desktopWidth);
    height = static_cast<int32_t>(desktopHeight);
    native_->SetMessageHandler(
        [this](const platform::WindowMessage& message) { WndProc(*this, message); });
}

void Window::WndProc(Window& window, const platform::WindowMessage& message) {
    using Kind = platform::WindowMessage::Kind;
    GraphicsDevice* device = game && game->graphics ? game->graphics->device.get() : nullptr;
    switch (message.kind) {
    case Kind::size: {
        const uint32_t w = message.width & 0xFFFFu;
        const uint32_t h = message.height & 0xFFFFu;
        std::cout << "WINDOW RESIZE: " << w << " x " << h << std::endl;
        if (device)
            device->Resize(w | (h << 16));
        break;
    }
    case Kind::activate:
        if (device && device->HasDevice())
            device->OnActivate(message.active ? 1u : 0u);
        if (game && game->sound)
            game->sound->SetPaused(!message.active);
        break;
    case Kind::setCursor: {
        // The developer needs the pointer while editing or using the editor
        // cursor.
        const bool editing =
            game && (game->editMode || (game->editorCursor && game->editorCursor->active));
        const bool hide = message.overClient && !editing;
        if (hide != cursorHidden) {
            cursorHidden = hide;
            window.Native().ShowCursor(!hide);
        }
        break;
    }
    case Kind::other:
        break;
    }
}

} // namespace Trel
