#pragma once

#include "platform/native_window.h"

#include <deque>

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

    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }
    bool HasInputFocus() const override { return focused; }

    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    std::deque<PumpResult> pending;
    bool focused = true;
    int pumps = 0;
    int titleChanges = 0;

  private:
    std::string title_;
    int width_;
    int height_;
};

} // namespace Trel::platform
