#include "platform/sdl/sdl_window.h"
#include "platform/gl/gl_gpu.h"
#include "platform/native_window.h"
#include "platform/sdl/display_errors.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Trel::platform {

WindowMessage WindowMessageOf(const SDL_Event& event, int drawableWidth, int drawableHeight) {
    WindowMessage message;
    if (event.type == SDL_MOUSEMOTION) {
        message.kind = WindowMessage::Kind::setCursor;
        message.overClient = true;
    } else if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            message.kind = WindowMessage::Kind::size;
            message.width = static_cast<uint32_t>(drawableWidth);
            message.height = static_cast<uint32_t>(drawableHeight);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            message.kind = WindowMessage::Kind::size;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            message.kind = WindowMessage::Kind::activate;
            message.active = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
            message.kind = WindowMessage::Kind::setCursor;
            message.overClient = event.window.event == SDL_WINDOWEVENT_ENTER;
            break;
        default:
            break;
        }
    }
    return message;
}

namespace {

class SdlWindow final : public NativeWindow {
  public:
    SdlWindow(const std::string& title, bool fullScreen, std::optional<WindowSize> size) {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        EndProcessOnDisplayErrors();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
        ThrowWithoutDisplay();
        SDL_DisplayMode desktop{};
        int width = 1280, height = 720;
        if (size && !fullScreen) {
            width = size->width;
            height = size->height;
        } else if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            width = desktop.w;
            height = desktop.h;
        }
        // Made full screen, the window skips the switch of a window already
        // shown, where the window system is given a tenth of a second to
        // change its size, and waited for, even when the size is the same.
        window_ =
            SDL_CreateWindow(title.c_str(), 0, 0, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                                 (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_HIDDEN));
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
        }
    }

    ~SdlWindow() override {
        // Destroying a window shown full screen takes it out of full screen
        // first, which waits a tenth of a second for the window system to
        // change its size; a window already unmapped leaves at once.
        SDL_SysWMinfo native;
        SDL_VERSION(&native.version);
        if (SDL_GetWindowWMInfo(window_, &native) && native.subsystem == SDL_SYSWM_X11 &&
            (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            XUnmapWindow(native.info.x11.display, native.info.x11.window);
            XSync(native.info.x11.display, False);
        }
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // SDL falls back on a driver that shows nothing when no display can be
    // opened: a game nobody can see, which runs until it is killed. Only
    // one asked for by name is taken.
    static void ThrowWithoutDisplay() {
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (!driver || (asked && *asked) ||
            (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
            return;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        const char* display = std::getenv("DISPLAY");
        throw std::runtime_error(
            display && *display
                ? std::string("SDL video: no display could be opened at DISPLAY=") + display
                : std::string("SDL video: no display could be opened: DISPLAY is not set"));
    }

    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
    std::string Title() const override { return SDL_GetWindowTitle(window_); }

    PumpResult Pump() override {
        // Only what is queued now: a mode switch made for one message queues
        // more, which wait for the next pump.
        SDL_PumpEvents();
        std::vector<SDL_Event> events;
        for (;;) {
            SDL_Event batch[64];
            const int taken =
                SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            if (taken <= 0)
                break;
            events.insert(events.end(), batch, batch + taken);
        }
        PumpResult result;
        result.removed = !events.empty();
        const SDL_Event* lastActivation = nullptr;
        for (const SDL_Event& event : events) {
            if (event.type == SDL_QUIT)
                result.quit = true;
            else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
                result.destroyed = true;
            else if (IsActivation(event))
                lastActivation = &event;
        }
        // Each activation switches the display mode, which keeps the window
        // system busy for over a tenth of a second: only the last of the queue
        // counts, only when it changes what the game was told, and none when
        // the game is closing anyway.
        if (result.quit || result.destroyed ||
            (lastActivation && ActiveOf(*lastActivation) == toldActive_))
            lastActivation = nullptr;
        for (const SDL_Event& event : events) {
            if (handler_ && (!IsActivation(event) || &event == lastActivation)) {
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(window_, &w, &h);
                handler_(WindowMessageOf(event, w, h));
            }
            if (&event == lastActivation)
                toldActive_ = ActiveOf(event);
            SdlInput().HandleEvent(event);
        }
        return result;
    }

    int ClientWidth() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return w;
    }

    int ClientHeight() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return h;
    }

    bool HasInputFocus() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    void SetMessageHandler(WindowMessageHandler handler) override { handler_ = std::move(handler); }
    void ShowCursor(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

    std::unique_ptr<Gpu> CreateGpu() override { return CreateGlGpu(window_); }

    void SetFullscreen(bool fullscreen) override {
        if (fullscreen)
            SDL_ShowWindow(window_);
        SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    void Maximize() override {
        SDL_ShowWindow(window_);
        SDL_MaximizeWindow(window_);
    }
    void Minimize() override { SDL_MinimizeWindow(window_); }
    void Restore() override { SDL_RestoreWindow(window_); }
    void ConfineCursor() override { SDL_SetWindowGrab(window_, SDL_TRUE); }
    void ReleaseCursor() override { SDL_SetWindowGrab(window_, SDL_FALSE); }

    void SetIcon(int width, int height, const uint8_t* rgba) override {
        // SDL copies the pixels: the surface only lends them for the call.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!icon)
            return;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    Answer AskYesNo(const std::string& caption, const std::string& text) override {
        return AskInSdlBox(window_, caption, text);
    }

  private:
    static bool IsActivation(const SDL_Event& event) {
        return event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
    }
    static bool ActiveOf(const SDL_Event& event) {
        return event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
    }

    SDL_Window* window_ = nullptr;
    WindowMessageHandler handler_;
    // The activation the handler was last given; none before the first.
    std::optional<bool> toldActive_;
};

} // namespace

std::unique_ptr<NativeWindow> CreateSdlWindow(const std::string& title, bool fullScreen,
                                              std::optional<WindowSize> size) {
    return std::make_unique<SdlWindow>(title, fullScreen, size);
}

} // namespace Trel::platform
