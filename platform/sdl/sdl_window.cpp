#include "platform/gl/gl_gpu.h"
#include "platform/native_window.h"
#include "platform/sdl/sdl_input.h"

#include <SDL.h>
#include <stdexcept>

namespace Trel::platform {

namespace {

class SdlWindow final : public NativeWindow {
  public:
    explicit SdlWindow(const std::string& title) {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
        SDL_DisplayMode desktop{};
        int width = 1280, height = 720;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            width = desktop.w;
            height = desktop.h;
        }
        window_ =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                             height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
        }
    }

    ~SdlWindow() override {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
    std::string Title() const override { return SDL_GetWindowTitle(window_); }

    PumpResult Pump() override {
        PumpResult result;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            result.removed = true;
            SdlInput().HandleEvent(event);
            if (event.type == SDL_QUIT)
                result.quit = true;
            else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
                result.destroyed = true;
        }
        return result;
    }

    int ClientWidth() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return w;
    }

    int ClientHeight() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return h;
    }

    bool HasInputFocus() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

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

  private:
    SDL_Window* window_ = nullptr;
};

} // namespace

std::unique_ptr<NativeWindow> CreateSdlWindow(const std::string& title) {
    return std::make_unique<SdlWindow>(title);
}

} // namespace Trel::platform
