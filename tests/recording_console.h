#pragma once

#include "core/console_log.h"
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

// How many times `what` occurs in `text`.
inline int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The recorded text without its "[attr]" markers.
inline std::string Plain(const std::string& recorded) {
    std::string plain;
    for (size_t at = 0; at < recorded.size(); ++at) {
        if (recorded[at] == '[') {
            const size_t close = recorded.find(']', at);
            if (close != std::string::npos &&
                recorded.find_first_not_of("0123456789", at + 1) == close && close > at + 1) {
                at = close;
                continue;
            }
        }
        plain += recorded[at];
    }
    return plain;
}

// Swaps a recording console in, switched on, for the holder's lifetime.
struct ConsoleCapture {
    ConsoleCapture() : previous(platform::SetConsole(&console)) { consoleEnabled = true; }
    ~ConsoleCapture() {
        platform::SetConsole(previous);
        consoleEnabled = false;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    RecordingConsole console;
    platform::ConsoleOutput* previous;
};

} // namespace Trel::testing
