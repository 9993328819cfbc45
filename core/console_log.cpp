#include "core/console_log.h"

#include "platform/console_output.h"

#include <mutex>

namespace Trel {

bool consoleEnabled = false;

namespace {
constexpr int defaultAttribute = 7;
constexpr size_t indent = 4;

// One entry at a time: texture workers log too, and an entry's lines must
// not interleave with another thread's.
std::recursive_mutex consoleMutex;

void Print(const std::string& text, int foreground, int background, bool lineEnd) {
    if (!consoleEnabled)
        return;
    std::lock_guard lock(consoleMutex);
    auto& out = platform::Console();
    out.SetAttribute(static_cast<uint8_t>(foreground + 16 * background));
    out.Write(text);
    if (lineEnd) {
        out.Write("\n");
        out.Flush();
    }
    out.SetAttribute(defaultAttribute);
}

void Entry(const std::string& title, const std::string& message, int titleForeground,
           int titleBackground, int messageColor) {
    if (!consoleEnabled)
        return;
    std::lock_guard lock(consoleMutex);
    auto& out = platform::Console();
    if (!title.empty()) {
        out.Write(" ");
        ConsolePrintLine(" " + title + " ", titleForeground, titleBackground);
    }
    if (!message.empty()) {
        std::string wrapped = message;
        ConsoleWordWrap(wrapped);
        out.SetAttribute(static_cast<uint8_t>(messageColor));
        out.Write(wrapped);
        out.SetAttribute(defaultAttribute);
        out.Write("\n");
        out.Flush();
    }
}
} // namespace

void OpenConsole() {
    // Standard output is the console here: there is no window to allocate.
    consoleEnabled = true;
}

void ConsolePrint(const std::string& text, int foreground, int background) {
    Print(text, foreground, background, false);
}

void ConsolePrintLine(const std::string& text, int foreground, int background) {
    Print(text, foreground, background, true);
}

void ConsoleInfo(const std::string& title, const std::string& message) {
    Entry(title, message, 11, 3, 3);
}

void ConsoleWarning(const std::string& title, const std::string& message) {
    Entry(title, message, 14, 6, 6);
}

void ConsoleError(const std::string& title, const std::string& message) {
    Entry(title, message, 15, 4, 4);
}

void ConsoleWordWrap(std::string& text) {
    if (!consoleEnabled)
        return;
    WordWrapToWidth(text, platform::Console().Width());
}

void WordWrapToWidth(std::string& text, int width) {
    if (width <= 0)
        return;
    const size_t w = static_cast<size_t>(width);
    text.insert(0, indent, ' ');
    // b counts characters from 1; the character looked at sits at b - 1.
    for (size_t b = 1; b <= text.size(); ++b) {
        const char c = text[b - 1];
        if (c == '\n') {
            // Pad so the line feed takes the last column of its console line.
            const size_t pad = w - (b % w);
            text.insert(b - 1, pad, ' ');
            b += pad;
        } else if (b % w == 0 && c != ' ') {
            // c takes the last column: move its word to the next line, but
            // only by a blank that follows text on this same console line;
            // a word with no such blank (longer than a line) is cut here.
            const size_t lineStart = b - w;
            size_t blank = std::string::npos;
            for (size_t n = b - 1; n > lineStart; --n) {
                if (text[n - 1] == ' ') {
                    blank = n - 1;
                    break;
                }
            }
            bool textBefore = false;
            for (size_t k = lineStart; blank != std::string::npos && k < blank && !textBefore; ++k)
                textBefore = text[k] != ' ';
            if (!textBefore)
                blank = std::string::npos;
            if (blank != std::string::npos)
                text.insert(blank, indent + (b - 1 - blank), ' ');
            else if (b < text.size())
                text.insert(b, indent, ' ');
        }
    }
}

} // namespace Trel
