#pragma once

#include "platform/native_window.h"

#include <cstdint>
#include <memory>

namespace Trel {

// The game's one window.
class Window {
  public:
    // The icon is the one the game names by its resource number; 0 leaves
    // the window system's own.
    explicit Window(std::unique_ptr<platform::NativeWindow> native, int32_t iconResource = 0);

    platform::NativeWindow& Native() { return *native_; }
    const platform::NativeWindow& Native() const { return *native_; }

    // The window's procedure: size and activation reach the graphics device
    // and the sound, and the cursor hides over the client area during play.
    // It reaches the rest of the engine through the global game.
    static void WndProc(Window& window, const platform::WindowMessage& message);

    int32_t width = 0;
    int32_t height = 0;
    float desktopWidth = 0.0f;
    float desktopHeight = 0.0f;

    // True while the procedure keeps the system cursor hidden, so that it
    // hides and shows it once per change.
    static bool cursorHidden;

  private:
    std::unique_ptr<platform::NativeWindow> native_;
};

} // namespace Trel
