#pragma once

#include "platform/message_box.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Trel::platform {

class Gpu;

// What one pump of the window's messages saw.
struct PumpResult {
    bool removed = false;   // at least one message was taken off the queue
    bool quit = false;      // the application was asked to quit (WM_QUIT)
    bool destroyed = false; // the window was closed (WM_DESTROY)
};

// A message of the window beyond input, as its procedure sees it.
struct WindowMessage {
    enum class Kind {
        size,      // the client area's new size (0 by 0 when minimised)
        activate,  // the window gained or lost the focus
        setCursor, // the cursor moved over, or off, the client area
        other,     // anything else (it still ends a wheel notch)
    };
    Kind kind = Kind::other;
    uint32_t width = 0;
    uint32_t height = 0;
    bool active = false;
    bool overClient = false;
};
using WindowMessageHandler = std::function<void(const WindowMessage&)>;

// The operating system's window, as the engine's window uses it.
class NativeWindow {
  public:
    virtual ~NativeWindow() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string Title() const = 0;
    // Takes every pending message off the queue and handles it; messages
    // beyond input go to the handler.
    virtual PumpResult Pump() = 0;
    virtual void SetMessageHandler(WindowMessageHandler handler) = 0;
    // Shows or hides the system cursor over the window.
    virtual void ShowCursor(bool shown) = 0;
    // The client area in drawable pixels, the unit of the back buffer: on a
    // scaled display these are more than the window system's coordinates.
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // The window has the keyboard focus (it is in front).
    virtual bool HasInputFocus() const = 0;

    // The GPU drawing into this window; null or a throw when none can be had.
    virtual std::unique_ptr<Gpu> CreateGpu() = 0;
    // Full screen on the desktop's mode (shown), or back to a window.
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual void Maximize() = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    // Keeps the cursor inside the window, or lets it go again.
    virtual void ConfineCursor() = 0;
    virtual void ReleaseCursor() = 0;
    // The window's icon: RGBA8 pixels, rows top first.
    virtual void SetIcon(int width, int height, const uint8_t* rgba) = 0;
    // Asks in a box of the window system; see AskYesNo, which calls it.
    virtual Answer AskYesNo(const std::string& caption, const std::string& text) = 0;
};

// A client area's size in pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// A window of the desktop's size at the desktop's top left corner, hidden
// until shown, or shown full screen from the start; throws
// std::runtime_error when no window can be made. A hidden window can be
// given a size of its own instead, whatever the screen's.
std::unique_ptr<NativeWindow> CreateSdlWindow(const std::string& title, bool fullScreen = false,
                                              std::optional<WindowSize> size = std::nullopt);

} // namespace Trel::platform
