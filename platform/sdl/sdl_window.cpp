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
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   width, height, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
        }
        SDL_ShowWindow(window_);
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

  private:
    SDL_Window* window_ = nullptr;
};

} // namespace

std::unique_ptr<NativeWindow> CreateSdlWindow(const std::string& title) {
    return std::make_unique<SdlWindow>(title);
}

} // namespace Trel::platform
