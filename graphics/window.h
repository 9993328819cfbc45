#pragma once

#include "platform/native_window.h"

#include <cstdint>
#include <memory>

namespace Trel {

// The game's one window.
class Window {
  public:
    explicit Window(std::unique_ptr<platform::NativeWindow> native);

    platform::NativeWindow& Native() { return *native_; }
    const platform::NativeWindow& Native() const { return *native_; }

    int32_t width = 0;
    int32_t height = 0;
    float desktopWidth = 0.0f;
    float desktopHeight = 0.0f;

  private:
    std::unique_ptr<platform::NativeWindow> native_;
};

} // namespace Trel
