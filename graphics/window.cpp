/*
 * Wraps the native window: the constructor sets the icon, takes the client size as both the
 * desktop size and the starting width and height, and routes every native message to WndProc.
 * WndProc forwards resizes and activation to the graphics device and activation to the sound, and
 * hides the system cursor over the client area unless the game is being edited.
 */
#include "graphics/window.h"

#include "audio/sound_manager.h"
#include "core/game.h"
#include "graphics/graphics_manager.h"
#include "graphics/window_icon.h"
#include "input/editor_cursor.h"

#include <iostream>

namespace Trel {

bool Window::cursorHidden = false;

Window::Window(std::unique_ptr<platform::NativeWindow> native, int32_t iconResource)
    : native_(std::move(native)) {
    if (const auto icon = IconOfResource(iconResource))
        native_->SetIcon(icon->width, icon->height, icon->rgba.data());
    desktopWidth = static_cast<float>(native_->ClientWidth());
    desktopHeight = static_cast<float>(native_->ClientHeight());
    std::cout << "Client Resolution: " << desktopWidth << " x " << desktopHeight << std::endl;
    width = static_cast<int32_t>(desktopWidth);
    height = static_cast<int32_t>(desktopHeight);
    // The handler keeps this pointer, so the Window must stay at its address while its native
    // window can deliver messages.
    native_->SetMessageHandler(
        [this](const platform::WindowMessage& message) { WndProc(*this, message); });
}

void Window::WndProc(Window& window, const platform::WindowMessage& message) {
    using Kind = platform::WindowMessage::Kind;
    GraphicsDevice* device = game && game->graphics ? game->graphics->device.get() : nullptr;
    switch (message.kind) {
    case Kind::size: {
        std::cout << "WINDOW RESIZE: " << message.width << " x " << message.height << std::endl;
        if (device)
            device->Resize(message.width, message.height);
        break;
    }
    case Kind::activate:
        // Activation reaches the device only once it has one; the sound pauses whenever the window
        // is deactivated and resumes when it is activated.
        if (device && device->HasDevice())
            device->OnActivate(message.active);
        if (game && game->sound)
            game->sound->SetPaused(!message.active);
        break;
    case Kind::setCursor: {
        // The developer needs the pointer while editing or using the editor
        // cursor.
        const bool editing =
            game && (game->editMode || (game->editorCursor && game->editorCursor->active));
        // Leaving the client area shows the cursor again, even during play.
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
