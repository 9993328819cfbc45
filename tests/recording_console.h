#pragma once

#include "platform/console_output.h"

#include <string>

namespace Trel::testing {

// Records text and attribute changes as "[attr]" markers.
class RecordingConsole : public platform::ConsoleOutput {
  public:
    void SetAttribute(uint8_t attribute) override { text += "[" + std::to_string(attribute) + "]"; }
    void Write(std::string_view written) override { text += written; }
    void Flush() override {}
    int Width() override { return width; }
    std::string text;
    int width = 80;
};

} // namespace Trel::testing
