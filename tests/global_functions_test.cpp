/*
 * Runs script snippets in a ScriptWorld to check the global functions scripts see: print,
 * CheckInput, CheckSystemInput and the Console object. Each case compares what Run returns as text
 * with what reaches standard output or the captured console. The fixture saves both action tables,
 * empties them and turns autoplay off before each test, then restores the tables afterwards, so
 * actions a test registers never reach another test.
 */
#include "input/input.h"
#include "recording_console.h"
#include "script_fixture.h"

#include <gtest/gtest.h>

namespace Trel {
namespace {

using testing::ConsoleCapture;
using testing::ScriptWorld;

// A script world whose action tables are the test's own.
struct GlobalFunctions : ScriptWorld {
    void SetUp() override {
        ScriptWorld::SetUp();
        // The tables are copied before they are cleared, so TearDown can put back whatever other
        // code had registered.
        savedGame = Input::gameActions;
        savedSystem = Input::systemActions;
        Input::gameActions.clear();
        Input::systemActions.clear();
        // Autoplay changes what CheckInput answers, so every test starts with it off; TearDown
        // resets it too because the autoplay test turns it on.
        Input::autoplay = false;
    }
    void TearDown() override {
        Input::gameActions = savedGame;
        Input::systemActions = savedSystem;
        Input::autoplay = false;
        ScriptWorld::TearDown();
    }
    ActionMap savedGame;
    ActionMap savedSystem;
};

TEST_F(GlobalFunctions, PrintWritesTheTextAsItIsWithoutALineEnd) {
    ::testing::internal::CaptureStdout();
    // The empty print() adds nothing, and the format specifiers come out literally, so the text is
    // not used as a printf format.
    Run("print(42); print(); print('%s%n%x')");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "JAVASCRIPT SAYS : 42JAVASCRIPT SAYS : %s%n%x");
}

TEST_F(GlobalFunctions, InputChecksAnswerFromTheActionTables) {
    Input::gameActions["jump"] = [] { return true; };
    Input::gameActions["punch"] = [] { return false; };
    Input::systemActions["restart"] = [] { return true; };
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"CheckInput('jump')", "true"},          {"CheckInput('punch')", "false"},
        {"CheckInput('nope')", "false"},         {"CheckInput('restart')", "false"},
        {"CheckSystemInput('restart')", "true"}, {"CheckSystemInput('jump')", "false"},
        {"typeof CheckInput()", "undefined"},    {"typeof CheckSystemInput()", "undefined"},
    };
    // A name is looked up only in its own table: 'restart' is false through CheckInput and 'jump'
    // is false through CheckSystemInput. With no argument, either call yields undefined rather
    // than false.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script), c.result) << c.script;
    // An unknown name is not added to the table on the way.
    EXPECT_EQ(Input::gameActions.count("nope"), 0u);
}

TEST_F(GlobalFunctions, AutoplayTossesACoinForGameActionsButNeverPauses) {
    Input::gameActions["pause"] = [] { return true; };
    Input::systemActions["restart"] = [] { return true; };
    Input::systemActions["autoplay"] = [] { return false; };
    Input::autoplay = true;
    // 'pause' stays unreported under autoplay even though its action returns true.
    EXPECT_EQ(Run("var p = 0; for (var i = 0; i < 200; ++i) if (CheckInput('pause')) ++p; p"), "0");
    const int jumps =
        std::stoi(Run("var j = 0; for (var i = 0; i < 200; ++i) if (CheckInput('jump')) ++j; j"));
    // 'jump' has no entry, yet it comes up about half the time; 60 and 140 bound the expected 100
    // of 200 widely, so a fair coin almost never fails them.
    EXPECT_GT(jumps, 60);
    EXPECT_LT(jumps, 140);
    // System actions ignore autoplay and still answer from their table.
    EXPECT_EQ(Run("[CheckSystemInput('restart'), CheckSystemInput('autoplay')].join()"),
              "true,false");
}

TEST_F(GlobalFunctions, ConsoleWritesInItsColoursAndBackToGrey) {
    const struct {
        const char* script;
        const char* written;
    } cases[] = {
        {"Console.Write('%s')", "[7]%s[7]"},
        {"Console.Write()", "[7]undefined[7]"},
        {"Console.WriteLine('x', 12)", "[12]x\n[7]"},
        {"Console.WriteLine('x')", "[7]x\n[7]"},
        {"Console.WriteLine('x', undefined)", "[0]x\n[7]"},
        // The attribute is one byte of the given integer.
        {"Console.WriteLine('x', 0x1FC)", "[252]x\n[7]"},
        {"Console.WriteLine('x', -1)", "[255]x\n[7]"},
        {"Console.Info('T')", " [59] T \n[7]"},
        {"Console.Info('T', 5)", " [59] T \n[7]"},
        {"Console.Info('T', 'm')", " [59] T \n[7][3]    m[7]\n"},
        {"Console.Warning('T', 'm')", " [110] T \n[7][6]    m[7]\n"},
        {"Console.Error('', 'm')", "[4]    m[7]\n"},
    };
    // A new capture per case, so each expectation sees only that script's output.
    for (const auto& c : cases) {
        ConsoleCapture capture;
        EXPECT_EQ(Run(c.script), "undefined") << c.script;
        EXPECT_EQ(capture.console.text, c.written) << c.script;
    }
}

TEST_F(GlobalFunctions, AClosedConsoleWritesNothing) {
    ConsoleCapture capture;
    // With consoleEnabled false, none of the five Console calls writes anything, including those
    // that add headers.
    consoleEnabled = false;
    Run("Console.Write('a'); Console.WriteLine('b', 12); Console.Info('c', 'd');"
        "Console.Warning('e', 'f'); Console.Error('g', 'h')");
    EXPECT_EQ(capture.console.text, "");
}

} // namespace
} // namespace Trel
