#pragma once

#include "core/game.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_buffer.h"
#include "platform/null/fake_input_devices.h"
#include "platform/null/null_window.h"

#include <functional>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace Trel::testing {

// How many processors the calling thread may run on.
inline int AllowedProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    sched_getaffinity(0, sizeof mask, &mask);
    return CPU_COUNT(&mask);
}

// A renderer that draws nothing and tells the test what it was asked.
class RecordingGraphics : public GraphicsManager {
  public:
    struct Shared {
        std::vector<int> framesDrawnFrom;       // the game's lastIndex at each frame's draw
        std::vector<Transform> lastCameraViews; // those of the last frame drawn
        int loadingDraws = 0;
        bool failInitialize = false;
        // Called when the game starts the graphics.
        std::function<void()> onInitialize;
        // Called after each frame's draw with the number of frames drawn so far.
        std::function<void(int)> afterFrame;
    };

    explicit RecordingGraphics(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    bool Initialize(Window&) override {
        if (shared_->onInitialize)
            shared_->onInitialize();
        return !shared_->failInitialize;
    }

    void Render(const RenderBuffer& buffer, bool loading) override {
        if (loading) {
            ++shared_->loadingDraws;
            return;
        }
        shared_->framesDrawnFrom.push_back(game->lastIndex);
        shared_->lastCameraViews = buffer.cameraViews;
        if (shared_->afterFrame)
            shared_->afterFrame(static_cast<int>(shared_->framesDrawnFrom.size()));
    }

  private:
    std::shared_ptr<Shared> shared_;
};

// A game on a null window and a recording renderer.
struct TestGame {
    explicit TestGame(bool release = true, std::string exeFolder = "/nonexistent-trel-test",
                      bool fullscreen = false) {
        GameConfig config;
        config.release = release;
        config.fullscreen = fullscreen;
        config.exeFolder = std::move(exeFolder);
        config.makeWindow = [this] {
            if (onWindow)
                onWindow();
            if (windowFails)
                throw std::runtime_error("SDL window: no display");
            auto made = std::make_unique<platform::NullWindow>();
            window = made.get();
            return made;
        };
        config.makeGraphics = [this] { return std::make_unique<RecordingGraphics>(graphics); };
        game = std::make_unique<Game>(std::move(config));
    }

    // No real keyboard or pad reaches a test game.
    platform::ScopedFakeInputDevices input;
    std::shared_ptr<RecordingGraphics::Shared> graphics =
        std::make_shared<RecordingGraphics::Shared>();
    platform::NullWindow* window = nullptr;
    bool windowFails = false;
    // Called when the game makes its window.
    std::function<void()> onWindow;
    std::unique_ptr<Game> game;
};

} // namespace Trel::testing
