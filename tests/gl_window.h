#pragma once

#include "graphics/window.h"
#include "platform/message_box.h"
#include "platform/native_window.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace Trel::testing {

// A real window to draw into through OpenGL, with the graphics card's
// question answered yes; tests without a display skip instead. It stays
// hidden, of the desktop's size or of the size given: a test that places
// pixels asks for its own, so that any screen runs it.
class GLWindow {
  public:
    static bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

    explicit GLWindow(const std::string& title,
                      std::optional<platform::WindowSize> size = std::nullopt)
        : previous_(platform::SetYesNoAnswerer(
              [](const std::string&, const std::string&) { return true; })),
          window(std::make_unique<Window>(platform::CreateSdlWindow(title, false, size))) {}
    ~GLWindow() {
        window.reset();
        platform::SetYesNoAnswerer(previous_);
    }
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

  private:
    platform::YesNoAnswerer previous_;

  public:
    std::unique_ptr<Window> window;
};

} // namespace Trel::testing
