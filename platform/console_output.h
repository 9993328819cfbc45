#pragma once

#include <cstdint>
#include <string_view>

namespace Trel::platform {

// Where the debug console's text goes. Attributes are Windows console
// attributes: foreground in the low nibble, background in the high nibble,
// bit 0 blue, bit 1 green, bit 2 red, bit 3 bright.
class ConsoleOutput {
  public:
    virtual ~ConsoleOutput() = default;
    virtual void SetAttribute(uint8_t attribute) = 0;
    virtual void Write(std::string_view text) = 0;
    virtual void Flush() = 0;
    // Width in columns; 0 when unknown (no wrapping then).
    virtual int Width() = 0;
};

// Standard output; colours become ANSI sequences only on a terminal.
class TerminalConsole final : public ConsoleOutput {
  public:
    void SetAttribute(uint8_t attribute) override;
    void Write(std::string_view text) override;
    void Flush() override;
    int Width() override;
};

// The ANSI sequence for a Windows attribute ("\x1b[0m" for the default grey).
std::string_view AnsiForAttribute(uint8_t attribute, char (&buffer)[32]);

// The console the engine writes to; the terminal unless a test swapped it.
ConsoleOutput& Console();
// Replaces the console (null restores the terminal); returns the previous one.
ConsoleOutput* SetConsole(ConsoleOutput* console);

} // namespace Trel::platform
