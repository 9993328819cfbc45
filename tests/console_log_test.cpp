/*
 * Checks the console helpers against a recording console that writes each colour change as a
 * bracketed number, so the expected strings show the colour sequence together with the text. The
 * fixture's capture sends all output to that recording for the test's lifetime. Info, error and
 * warning entries each use their own colours. Printing resets to colour 7 afterwards, disabling
 * the console silences everything, and word wrap indents and pads lines to a width.
 */
#include "core/console_log.h"
#include "recording_console.h"

#include <gtest/gtest.h>

namespace Trel {
namespace {

struct ConsoleLog : ::testing::Test {
    testing::ConsoleCapture capture;
    testing::RecordingConsole& console = capture.console;
};

TEST_F(ConsoleLog, EntriesUseTheirStyles) {
    ConsoleInfo("Loading Textures", "");
    // The title is padded with a space on each side and followed by a newline before the colour
    // returns to 7.
    EXPECT_EQ(console.text, " [59] Loading Textures \n[7]");
    console.text.clear();
    ConsoleError("", "bad");
    // An empty title prints no title line, and the message is indented four spaces.
    EXPECT_EQ(console.text, "[4]    bad[7]\n");
    console.text.clear();
    ConsoleWarning("T", "m");
    EXPECT_EQ(console.text, " [110] T \n[7][6]    m[7]\n");
}

TEST_F(ConsoleLog, PrintLineSetsColoursAndReturnsToGrey) {
    ConsolePrintLine("source", 12, 0);
    ConsolePrint("x", 2, 1);
    EXPECT_EQ(console.text, "[12]source\n[7][18]x[7]");
}

TEST_F(ConsoleLog, ConsoleOffWritesNothing) {
    // With the console off, word wrap also leaves its text untouched.
    consoleEnabled = false;
    ConsoleInfo("title", "message");
    ConsoleError("title", "message");
    ConsolePrintLine("x", 1, 0);
    std::string text = "unchanged";
    ConsoleWordWrap(text);
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(text, "unchanged");
}

TEST(WordWrap, Cases) {
    const std::string longToken(200, 'x');
    const struct {
        const char* name;
        std::string in;
        int width;
        std::string out;
    } cases[] = {
        {"short line", "a", 80, "    a"},
        {"no width", "a b", 0, "a b"},
        // Width 10: "    abc de" fits; "fgh" would take column 10 and moves.
        {"moved word", "abc defgh", 10, "    abc       defgh"},
        {"line feed padded to the last column", "ab\ncd", 10, "    ab   \ncd"},
        {"word longer than a line is cut", "ab cdefghijklmn", 10, "    ab        cdefgh    ijklmn"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        WordWrapToWidth(text, c.width);
        EXPECT_EQ(text, c.out) << c.name;
    }
    // A token longer than the console finishes, and no character is lost.
    std::string text = "see " + longToken;
    WordWrapToWidth(text, 80);
    std::string kept;
    for (char ch : text)
        if (ch != ' ')
            kept += ch;
    EXPECT_EQ(kept, "see" + longToken);
}

} // namespace
} // namespace Trel
