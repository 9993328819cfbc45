/*
 * Sends console text to standard output through a swappable ConsoleOutput. Windows colour
 * attributes become ANSI sequences only when standard output is a terminal.
 */
#include "platform/console_output.h"

#include <cstdio>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Trel::platform {

namespace {
// Windows keeps red in bit 2 and blue in bit 0; ANSI the other way round.
int AnsiColor(int windowsColor) {
    // Swaps bits 0 and 2: Windows red 4 becomes ANSI 1, blue 1 becomes 4, and green 2 stays.
    return ((windowsColor & 1) << 2) | (windowsColor & 2) | ((windowsColor & 4) >> 2);
}

TerminalConsole terminal;
ConsoleOutput* current = &terminal;
} // namespace

std::string_view AnsiForAttribute(uint8_t attribute, char (&buffer)[32]) {
    if (attribute == 7)
        return "\x1b[0m";
    const int foreground = attribute & 0xF;
    const int background = attribute >> 4;
    // Attribute 0x1F, bright white on blue, gives 90 + 7 = 97 and 40 + 4 = 44.
    const int fg = (foreground & 8 ? 90 : 30) + AnsiColor(foreground & 7);
    const int bg = (background & 8 ? 100 : 40) + AnsiColor(background & 7);
    const int length = std::snprintf(buffer, sizeof buffer, "\x1b[0;%d;%dm", fg, bg);
    return std::string_view(buffer, static_cast<size_t>(length));
}

void TerminalConsole::SetAttribute(uint8_t attribute) {
    // Checked once, on the first call.
    static const bool colours = isatty(STDOUT_FILENO) != 0;
    if (!colours)
        return;
    char buffer[32];
    std::cout << AnsiForAttribute(attribute, buffer);
}

void TerminalConsole::Write(std::string_view text) {
    std::cout << text;
}

void TerminalConsole::Flush() {
    std::cout.flush();
}

int TerminalConsole::Width() {
    winsize size{};
    // When output is not a terminal, or its size cannot be asked, the width is 0, so no wrapping
    // happens.
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

ConsoleOutput& Console() {
    return *current;
}

ConsoleOutput* SetConsole(ConsoleOutput* console) {
    ConsoleOutput* previous = current;
    current = console ? console : &terminal;
    return previous;
}

} // namespace Trel::platform
