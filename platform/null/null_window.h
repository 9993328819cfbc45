#pragma once

#include "platform/native_window.h"
#include "platform/null/null_gpu.h"

#include <deque>
#include <string>
#include <vector>

namespace Trel::platform {

// A window without a screen: tests queue the messages it will report and
// read back what the engine did to it.
class NullWindow final : public NativeWindow {
  public:
    NullWindow(int width = 1920, int height = 1080) : width_(width), height_(height) {}

    void SetTitle(const std::string& title) override {
        title_ = title;
        ++titleChanges;
    }
    std::string Title() const override { return title_; }

    PumpResult Pump() override {
        ++pumps;
        if (pending.empty())
            return {};
        PumpResult result = pending.front();
        pending.pop_front();
        return result;
    }

    void SetMessageHandler(WindowMessageHandler handler) override { handler_ = std::move(handler); }
    void ShowCursor(bool shown) override { calls.push_back(shown ? "show cursor" : "hide cursor"); }
    // Hands a message to the window's procedure, as a pump would.
    void Send(const WindowMessage& message) {
        if (handler_)
            handler_(message);
    }

    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }
    bool HasInputFocus() const override { return focused; }

    // The GPU handed out last, still owned by its device.
    std::unique_ptr<Gpu> CreateGpu() override {
        if (!gpuAvailable)
            return nullptr;
        auto gpu = std::make_unique<NullGpu>();
        gpu->renderer = renderer;
        gpu_ = gpu.get();
        return gpu;
    }
    NullGpu* LastGpu() const { return gpu_; }

    void SetFullscreen(bool fullscreen) override {
        calls.push_back(fullscreen ? "fullscreen" : "windowed");
    }
    void Maximize() override { calls.push_back("maximize"); }
    void Minimize() override { calls.push_back("minimize"); }
    void Restore() override { calls.push_back("restore"); }
    void ConfineCursor() override { calls.push_back("confine"); }

    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    std::deque<PumpResult> pending;
    bool focused = true;
    int pumps = 0;
    int titleChanges = 0;
    bool gpuAvailable = true;
    std::string renderer = "null";
    std::vector<std::string> calls;

  private:
    WindowMessageHandler handler_;
    NullGpu* gpu_ = nullptr;
    std::string title_;
    int width_;
    int height_;
};

} // namespace Trel::platform
