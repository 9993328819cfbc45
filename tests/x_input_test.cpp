// Key and button events from a real X server, sent with its test extension to
// a real game window, read back through the frame's input poll.
#include "child_process.h"
#include "input/input.h"
#include "platform/native_window.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace Trel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A full-screen game window on an X server of the test's own (the suite's
// other windows would take the keys otherwise), with the pointer over it.
class XInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("trel-xinput-" + std::to_string(getpid()));
        fs::create_directories(scratch);
        screen.emplace(scratch);
        if (screen->Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        // The suite's display comes back at the end: run as one process, the
        // tests after this one would otherwise open windows on a server of
        // another size, or on none.
        if (const char* display = std::getenv("DISPLAY"))
            suiteDisplay = display;
        setenv("DISPLAY", screen->Display().c_str(), 1);
        displayReplaced = true;
        window = platform::CreateSdlWindow("input test");
        window->SetFullscreen(true);
        x = XOpenDisplay(screen->Display().c_str());
        ASSERT_NE(x, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
        XTestFakeMotionEvent(x, -1, 960, 540, CurrentTime);
        XSync(x, False);
        Settle();
        Input::PollKeyboard();
        Input::PollMouse();
    }

    void TearDown() override {
        if (x)
            XCloseDisplay(x);
        window.reset();
        screen.reset();
        if (displayReplaced && suiteDisplay)
            setenv("DISPLAY", suiteDisplay->c_str(), 1);
        else if (displayReplaced)
            unsetenv("DISPLAY");
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // What the server sent reaches the window's queue, and is drained, as
    // between two frames.
    void Settle() {
        XSync(x, False);
        for (int pump = 0; pump < 20; ++pump) {
            window->Pump();
            std::this_thread::sleep_for(10ms);
        }
    }

    void Key(KeySym key, bool down) {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), down, CurrentTime);
    }
    void Button(unsigned button, bool down) { XTestFakeButtonEvent(x, button, down, CurrentTime); }

    fs::path scratch;
    std::optional<VirtualScreen> screen;
    std::optional<std::string> suiteDisplay;
    bool displayReplaced = false;
    std::unique_ptr<platform::NativeWindow> window;
    Display* x = nullptr;
};

TEST_F(XInputTest, ATapBetweenTwoPollsIsPressedThenReleased) {
    Key(XK_x, true);
    Key(XK_x, false);
    Settle();
    Input::PollKeyboard();
    EXPECT_EQ(Input::KeyState('X'), ButtonPressed);
    Input::PollKeyboard();
    EXPECT_EQ(Input::KeyState('X'), ButtonReleased);

    Key(XK_x, true);
    Settle();
    Input::PollKeyboard();
    Input::PollKeyboard();
    EXPECT_EQ(Input::KeyState('X'), ButtonHeld);
    Key(XK_x, false);
    Settle();
    Input::PollKeyboard();
    EXPECT_EQ(Input::KeyState('X'), ButtonReleased);
}

// A click between two polls is seen through the button's key code; the
// button's flag follows the messages, so the mouse poll sees only a button
// still down.
TEST_F(XInputTest, AClickBetweenTwoPollsIsAKeyPressAndAHeldButtonAFlag) {
    Button(Button1, true);
    Button(Button1, false);
    Button(Button3, true);
    Settle();
    Input::PollKeyboard();
    Input::PollMouse();
    EXPECT_EQ(Input::KeyState(1), ButtonPressed);
    EXPECT_EQ(Input::KeyState(2), ButtonPressed);
    EXPECT_EQ(Input::mouseState[0], ButtonUp);
    EXPECT_EQ(Input::mouseState[1], ButtonPressed);
    Button(Button3, false);
    Settle();
    Input::PollKeyboard();
    Input::PollMouse();
    EXPECT_EQ(Input::KeyState(1), ButtonReleased);
    EXPECT_EQ(Input::mouseState[1], ButtonReleased);
}

} // namespace
} // namespace Trel::testing
