#pragma once

#include "platform/native_window.h"
#include "platform/null/null_gpu.h"

#include <deque>
#include <string>
#include <vector>

namespace Trel::platform {

// A window without a screen: tests queue the messages it will report and
// read back what the engine did to it. With reportsSizes set it acts as a
// window system: mode changes queue the size they give the client area, and
// the next pump delivers them, never the call that made them.
class NullWindow final : public NativeWindow {
  public:
    NullWindow(int width = 1920, int height = 1080)
        : screenWidth(width), screenHeight(height), maximizedWidth(width), maximizedHeight(height),
          width_(width), height_(height), windowedWidth_(width), windowedHeight_(height) {}

    void SetTitle(const std::string& title) override {
        title_ = title;
        ++titleChanges;
    }
    std::string Title() const override { return title_; }

    PumpResult Pump() override {
        ++pumps;
        while (!messages.empty()) {
            const WindowMessage message = messages.front();
            messages.pop_front();
            Send(message);
        }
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
        if (fullscreen == fullscreen_)
            return;
        fullscreen_ = fullscreen;
        if (fullscreen)
            SizeClient(screenWidth, screenHeight);
        else
            SizeClient(windowedWidth_, windowedHeight_);
    }
    void Maximize() override {
        calls.push_back("maximize");
        if (!fullscreen_)
            SizeClient(maximizedWidth, maximizedHeight);
    }
    void Minimize() override {
        calls.push_back("minimize");
        minimized_ = true;
        Report(0, 0);
    }
    void Restore() override {
        calls.push_back("restore");
        if (minimized_) {
            minimized_ = false;
            Report(width_, height_);
        }
    }
    void ConfineCursor() override {
        calls.push_back("confine");
        cursorConfined = true;
    }
    void ReleaseCursor() override {
        calls.push_back("release cursor");
        cursorConfined = false;
    }
    void SetIcon(int width, int height, const uint8_t* rgba) override {
        icon.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
        iconWidth = width;
        iconHeight = height;
    }
    // No screen, no box: the game goes on, as when a box cannot be shown.
    Answer AskYesNo(const std::string&, const std::string&) override { return Answer::yes; }

    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    std::deque<PumpResult> pending;
    std::deque<WindowMessage> messages;
    bool reportsSizes = false;
    int screenWidth;
    int screenHeight;
    int maximizedWidth;
    int maximizedHeight;
    bool cursorConfined = false;
    std::vector<uint8_t> icon;
    int iconWidth = 0;
    int iconHeight = 0;
    bool focused = true;
    int pumps = 0;
    int titleChanges = 0;
    bool gpuAvailable = true;
    std::string renderer = "null";
    std::vector<std::string> calls;

  private:
    void SizeClient(int width, int height) {
        if (!fullscreen_) {
            windowedWidth_ = width;
            windowedHeight_ = height;
        }
        width_ = width;
        height_ = height;
        if (!minimized_)
            Report(width, height);
    }
    void Report(int width, int height) {
        if (!reportsSizes)
            return;
        WindowMessage message;
        message.kind = WindowMessage::Kind::size;
        message.width = static_cast<uint32_t>(width);
        message.height = static_cast<uint32_t>(height);
        messages.push_back(message);
    }

    WindowMessageHandler handler_;
    NullGpu* gpu_ = nullptr;
    std::string title_;
    int width_;
    int height_;
    int windowedWidth_;
    int windowedHeight_;
    bool fullscreen_ = false;
    bool minimized_ = false;
};

} // namespace Trel::platform
