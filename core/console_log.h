#pragma once

#include <string>

namespace Trel {

// Console colour numbers the engine's own lines use.
namespace ConsoleColor {
constexpr int black = 0;
constexpr int grey = 7;
constexpr int lightRed = 12;
} // namespace ConsoleColor

// The debug console switch: on once OpenConsole ran, off again in release.
extern bool consoleEnabled;

void OpenConsole();

// Text in the given colours (Windows console colour numbers), then back to
// grey; nothing at all while the console is off.
void ConsolePrintLine(const std::string& text, int foreground, int background);
void ConsolePrint(const std::string& text, int foreground, int background);

// Entries: a framed title line and a wrapped message; an empty part is
// left out.
void ConsoleInfo(const std::string& title, const std::string& message);
void ConsoleWarning(const std::string& title, const std::string& message);
void ConsoleError(const std::string& title, const std::string& message);

// Indents a message by four blanks and wraps it for the console's width.
void ConsoleWordWrap(std::string& text);
// The same for a given width (0 leaves the text alone).
void WordWrapToWidth(std::string& text, int width);

} // namespace Trel
