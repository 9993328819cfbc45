// Key and button events from a real X server, sent with its test extension to
// a real game window, read back through the frame's input poll.
#include "child_process.h"
#include "input/input.h"
#include "platform/native_window.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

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
            GTEST_FAIL() << screen->Failure();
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
        SDL_AddEventWatch(CountPresses, &arrived);
        watching = true;
        XTestFakeMotionEvent(x, -1, 960, 540, CurrentTime);
        XSync(x, False);
        for (int pump = 0; pump < 20; ++pump) {
            window->Pump();
            std::this_thread::sleep_for(10ms);
        }
        Input::PollKeyboard();
        Input::PollMouse();
    }

    void TearDown() override {
        if (watching)
            SDL_DelEventWatch(CountPresses, &arrived);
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

    // Every press and release sent has reached the window's queue and been
    // drained, as between two frames. The server hands them to the window's
    // own connection in its own time, which a loaded machine stretches.
    void Settle() {
        XSync(x, False);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (arrived < sent && std::chrono::steady_clock::now() < deadline) {
            window->Pump();
            if (arrived < sent)
                std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(arrived, sent) << "presses and releases that never reached the window";
    }

    void Key(KeySym key, bool down) {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), down, CurrentTime);
        ++sent;
    }
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(x, button, down, CurrentTime);
        ++sent;
    }

    static int CountPresses(void* arrived, SDL_Event* event) {
        switch (event->type) {
        case SDL_KEYDOWN:
            // The server repeats a key held past its delay, as a loaded
            // machine may keep one held between two sends: not one sent.
            if (event->key.repeat)
                break;
            [[fallthrough]];
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            ++*static_cast<int*>(arrived);
            break;
        default:
            break;
        }
        return 1;
    }

    fs::path scratch;
    std::optional<VirtualScreen> screen;
    std::optional<std::string> suiteDisplay;
    bool displayReplaced = false;
    std::unique_ptr<platform::NativeWindow> window;
    Display* x = nullptr;
    // Presses and releases sent to the server, and those the window's
    // queue took.
    int sent = 0;
    int arrived = 0;
    bool watching = false;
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

// A click between two polls is seen both through the button's key code and
// through its mouse flag, as a press at the next poll and a release at the
// poll after; a button still down at the poll is held from then on.
TEST_F(XInputTest, AClickBetweenTwoPollsIsPressedThenReleased) {
    struct Case {
        unsigned button;
        int key;
        size_t flag;
    };
    for (const Case c : {Case{Button1, 1, 0}, Case{Button3, 2, 1}, Case{Button2, 4, 2}}) {
        Button(c.button, true);
        Button(c.button, false);
        Settle();
        std::vector<std::pair<int, int>> states; // (key, flag) at each poll
        for (int poll = 0; poll < 3; ++poll) {
            Input::PollKeyboard();
            Input::PollMouse();
            states.emplace_back(Input::KeyState(c.key), Input::mouseState[c.flag]);
        }
        EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{ButtonPressed, ButtonPressed},
                                                            {ButtonReleased, ButtonReleased},
                                                            {ButtonUp, ButtonUp}}))
            << "button " << c.button;
    }

    Button(Button3, true);
    Settle();
    Input::PollKeyboard();
    Input::PollMouse();
    Input::PollKeyboard();
    Input::PollMouse();
    EXPECT_EQ(Input::KeyState(2), ButtonHeld);
    EXPECT_EQ(Input::mouseState[1], ButtonHeld);
    Button(Button3, false);
    Settle();
    Input::PollKeyboard();
    Input::PollMouse();
    EXPECT_EQ(Input::KeyState(2), ButtonReleased);
    EXPECT_EQ(Input::mouseState[1], ButtonReleased);
}

} // namespace
} // namespace Trel::testing
