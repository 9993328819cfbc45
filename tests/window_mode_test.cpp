/*
 * Tests how the graphics device switches between full screen and a window, follows resizes and
 * reacts to focus, on a fake NullWindow that records the calls made on it and reports at each pump
 * the sizes it gave the window. The fixture builds the window, graphics manager and device and
 * redirects std::cout so printed resize lines can be compared. Start initialises the device and
 * creates two render targets, and Frame plays one main-loop frame. Other tests check the window
 * icon chosen by resource number and the scaling of cursor points to drawable pixels. Where a
 * display exists, a real SDL switch must end with a back buffer of the desktop's size.
 */
#include "device_fixture.h"
#include "game_fixture.h"
#include "gl_window.h"
#include "graphics/graphics_manager.h"
#include "graphics/window_icon.h"
#include "platform/sdl/sdl_input.h"

#include <SDL.h>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace Trel::testing {
namespace {

// The game's window and device on a fake window system that reports the
// sizes it gives the window at the next pump, as SDL does: a 64 by 32
// screen whose maximised window has a 64 by 28 client area.
struct WindowSystem : ::testing::Test {
    WindowSystem() {
        // native keeps a raw pointer after ownership moves into Window, which holds the NullWindow
        // for the fixture's whole life.
        auto owned = std::make_unique<platform::NullWindow>(64, 32);
        native = owned.get();
        native->reportsSizes = true;
        native->maximizedHeight = 28;
        window = std::make_unique<Window>(std::move(owned));
        test.game->graphics = std::make_unique<GraphicsManager>();
        test.game->graphics->device = std::make_unique<GraphicsDevice>();
        device = test.game->graphics->device.get();
        // Restored in the destructor; everything printed meanwhile lands in out.
        previousOut = std::cout.rdbuf(out.rdbuf());
    }
    ~WindowSystem() override {
        std::cout.rdbuf(previousOut);
        // Runs before the members are destroyed in reverse order, where window would go before
        // test and leave the device outliving the window it was initialised on.
        test.game->graphics.reset();
    }

    void Start() {
        // A failed ASSERT here only returns from Start; the test body carries on.
        ASSERT_TRUE(device->Initialize(*window));
        for (GraphicsHandle& target : targets)
            ASSERT_TRUE(device->CreateRenderTarget(target));
    }

    // One frame as the main loop runs it: the renderer asks for the wanted
    // mode, then the window's messages are pumped.
    void Frame(bool wanted) {
        // The wish is given first, so the sizes a switch asks for are only reported by the pump
        // that follows.
        device->SetFullscreen(wanted);
        native->Pump();
    }

    std::string BackBuffer() const {
        // The device's back buffer size as "WxH", compared against the tables.
        return std::to_string(device->width) + "x" + std::to_string(device->height);
    }

    TestGame test;
    platform::NullWindow* native = nullptr;
    std::unique_ptr<Window> window;
    GraphicsDevice* device = nullptr;
    // Both created by Start, so tests begin with two live render targets.
    GraphicsHandle targets[2];
    std::ostringstream out;
    std::streambuf* previousOut = nullptr;
};

// Each row is one frame. A switch sets switching and is acknowledged by the next frame, which then
// applies the size the pump reported (64x28 maximised). A wish made while a switch is
// unacknowledged waits a further frame. A size of 0 by 0, held while minimised, leaves the back
// buffer and window size as they were.
TEST_F(WindowSystem, EachSwitchIsAcknowledgedByTheNextFrameAndEndsAtTheWindowsSize) {
    Start();
    const struct {
        const char* what;
        bool userMinimizes; // by hand, before the frame
        bool wanted;
        bool fullscreen, switching;
        std::string backBuffer;
        std::vector<std::string> calls;
    } frames[] = {
        {"the start's switch", false, true, true, true, "64x32", {"fullscreen", "confine"}},
        {"acknowledged", false, true, true, false, "64x32", {}},
        {"turned off",
         false,
         false,
         false,
         true,
         "64x32",
         {"windowed", "release cursor", "maximize"}},
        {"turned on in the next frame: acknowledges, and the maximised client size the "
         "switch reported is applied",
         false,
         true,
         false,
         false,
         "64x28",
         {}},
        {"the wish turned on is taken a frame later",
         false,
         true,
         true,
         true,
         "64x32",
         {"fullscreen", "confine"}},
        {"acknowledged again", false, true, true, false, "64x32", {}},
        {"a switch while minimised",
         true,
         false,
         false,
         true,
         "64x32",
         {"minimize", "windowed", "release cursor", "maximize"}},
        {"a held size of 0 by 0 changes nothing", false, false, false, false, "64x32", {}},
    };
    for (const auto& frame : frames) {
        // Cleared per frame, so each row lists only that frame's calls.
        native->calls.clear();
        if (frame.userMinimizes)
            native->Minimize();
        Frame(frame.wanted);
        EXPECT_EQ(device->fullscreen, frame.fullscreen) << frame.what;
        EXPECT_EQ(device->switching, frame.switching) << frame.what;
        EXPECT_EQ(BackBuffer(), frame.backBuffer) << frame.what;
        // The window's own size must track the back buffer in every frame.
        EXPECT_EQ(std::to_string(window->width) + "x" + std::to_string(window->height),
                  frame.backBuffer)
            << frame.what;
        EXPECT_EQ(native->calls, frame.calls) << frame.what;
        // The cursor is confined exactly while the device is full screen.
        EXPECT_EQ(native->cursorConfined, frame.fullscreen) << frame.what;
    }
}

TEST_F(WindowSystem, ALaterResizeFollowsTheWindowAndKeepsTheTargetsInTheirSlots) {
    Start();
    GraphicsHandle released = targets[0];
    // Releasing slot 0 before the resizes checks that recreation at a new size skips released
    // slots.
    device->Release(released);
    // A copy of the targets, so textures can be compared after recreation.
    const auto before = device->renderTargets;

    const struct {
        uint32_t width, height;
        std::string backBuffer;
    } sizes[] = {
        {0, 0, "64x32"}, // minimised by hand
        {0, 30, "64x32"},
        {100, 50, "100x50"},
    };
    // Each size message is pumped on its own. A zero in either dimension (0x0, 0x30) leaves the
    // back buffer at 64x32, but every message is still printed, as the expected output shows.
    for (const auto& size : sizes) {
        platform::WindowMessage message;
        message.kind = platform::WindowMessage::Kind::size;
        message.width = size.width;
        message.height = size.height;
        native->messages.push_back(message);
        native->Pump();
        EXPECT_EQ(BackBuffer(), size.backBuffer) << size.width << "x" << size.height;
    }
    EXPECT_EQ(out.str(), "WINDOW RESIZE: 0 x 0\nWINDOW RESIZE: 0 x 30\nWINDOW RESIZE: 100 x 50\n");
    EXPECT_EQ(window->width, 100);
    EXPECT_TRUE(device->renderTargets[0].Empty()) << "a released target stays released";
    // Target 1 is recreated at the new size with a new, non-zero texture.
    EXPECT_NE(device->renderTargets[1].texture, before[1].texture);
    EXPECT_NE(device->renderTargets[1].texture, 0u);
    // The released handle stays queued, and the next creation takes slot 0 back.
    EXPECT_EQ(device->releasedHandles, (std::list<GraphicsHandle>{{renderTargetHandle, 0}}));
    GraphicsHandle again;
    ASSERT_TRUE(device->CreateRenderTarget(again));
    EXPECT_EQ(again, (GraphicsHandle{renderTargetHandle, 0}));
}

// Focus changes do not change the device's mode flag: leaving full screen releases the cursor,
// goes windowed and minimises, and coming back restores it. A windowed game only maximises on
// return.
TEST_F(WindowSystem, LosingTheFocusLeavesFullScreenAndReturningTakesItBack) {
    Start();
    const struct {
        const char* what;
        bool fullscreen; // the mode the game is in
        bool active;
        std::vector<std::string> calls;
        bool confined;
        std::string backBuffer; // once the window system's sizes arrived
    } steps[] = {
        {"full screen, left",
         true,
         false,
         {"release cursor", "windowed", "minimize"},
         false,
         "64x32"},
        {"full screen, back", true, true, {"restore", "fullscreen", "confine"}, true, "64x32"},
        {"windowed, left", false, false, {}, false, "64x28"},
        {"windowed, back", false, true, {"maximize"}, false, "64x28"},
    };
    for (const auto& step : steps) {
        // Two frames: one to switch, one to acknowledge it, as the first table shows.
        if (device->fullscreen != step.fullscreen) {
            Frame(step.fullscreen);
            Frame(step.fullscreen);
        }
        native->calls.clear();
        device->OnActivate(step.active);
        EXPECT_EQ(native->calls, step.calls) << step.what;
        EXPECT_EQ(native->cursorConfined, step.confined) << step.what;
        EXPECT_EQ(device->fullscreen, step.fullscreen) << step.what << ": the mode stays";
        // The sizes the focus calls caused only reach the back buffer at this pump.
        native->Pump();
        EXPECT_EQ(BackBuffer(), step.backBuffer) << step.what;
    }
}

TEST(WindowIcon, TheGamesResourceIsItsCoinAndNoOtherNumberHasOne) {
    // Only resource 101 gives an icon; 0, 100 and 102 leave it empty.
    for (const int32_t resource : {0, 100, 102}) {
        auto native = std::make_unique<platform::NullWindow>();
        platform::NullWindow* seen = native.get();
        Window window(std::move(native), resource);
        EXPECT_TRUE(seen->icon.empty()) << resource;
    }
    auto native = std::make_unique<platform::NullWindow>();
    platform::NullWindow* seen = native.get();
    Window window(std::move(native), 101);
    ASSERT_EQ(seen->iconWidth, 16);
    ASSERT_EQ(seen->iconHeight, 16);
    // 16 by 16 pixels at 4 bytes each.
    ASSERT_EQ(seen->icon.size(), 16u * 16u * 4u);
    // Byte 3 is the fourth byte of the top-left pixel.
    EXPECT_EQ(seen->icon[3], 0) << "the corners are clear";
    // Pixel (8, 8): (8 * 16 + 8) * 4 = 544, its first byte.
    const size_t middle = (8 * 16 + 8) * 4;
    EXPECT_EQ(seen->icon[middle + 3], 255) << "the coin is opaque";
}

// Each axis is scaled by drawable over window size: 1920 / 960 = 2, so (100, 50) becomes (200,
// 100). Points outside the window scale the same way, and a window size of 0 leaves the point
// unchanged.
TEST(DrawablePixels, TheCursorIsScaledToTheDrawableSize) {
    const struct {
        platform::ClientPoint point;
        int windowWidth, windowHeight, drawableWidth, drawableHeight;
        platform::ClientPoint expected;
    } cases[] = {
        {{100, 50}, 960, 540, 1920, 1080, {200, 100}},
        {{100, 50}, 1920, 1080, 1920, 1080, {100, 50}},
        {{-10, 600}, 960, 540, 1920, 1080, {-20, 1200}}, // outside the window
        {{3, 3}, 0, 0, 1920, 1080, {3, 3}},              // no size yet
    };
    for (const auto& c : cases) {
        const auto scaled = platform::ToDrawablePixels(c.point, c.windowWidth, c.windowHeight,
                                                       c.drawableWidth, c.drawableHeight);
        EXPECT_EQ(scaled.x, c.expected.x) << c.point.x << "," << c.point.y;
        EXPECT_EQ(scaled.y, c.expected.y) << c.point.x << "," << c.point.y;
    }
}

// On a real window system: the window starts smaller than the screen, and
// the switch's sizes arrive whenever the X server sends them.
TEST(RealWindowSwitch, FullScreenEndsWithABackBufferOfTheScreensSize) {
    if (!GLWindow::HasDisplay())
        GTEST_SKIP() << "no display";
    TestGame test;
    GLWindow screen("switch test");
    test.game->graphics = std::make_unique<GraphicsManager>();
    test.game->graphics->device = std::make_unique<GraphicsDevice>();
    GraphicsDevice& device = *test.game->graphics->device;
    ASSERT_TRUE(device.Initialize(*screen.window));
    // The desktop mode of display 0 gives the size full screen must end at.
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdl, nullptr);

    std::ostringstream out;
    // Restored before the asserts below, so that an assert returning early cannot leave std::cout
    // pointing at the buffer of this destroyed local.
    std::streambuf* previousOut = std::cout.rdbuf(out.rdbuf());
    // The X server sends the sizes in its own time, which a loaded machine
    // stretches: the deadline only guards against sizes that never come.
    const auto frames = [&](bool wanted, auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            device.SetFullscreen(wanted);
            screen.window->Native().Pump();
            if (done())
                return true;
            SDL_Delay(10);
        }
        return false;
    };
    SDL_SetWindowSize(sdl, desktop.w / 2, desktop.h / 2);
    // Waits until the device has taken the half-width window size.
    const bool shrunk = frames(false, [&] { return device.width == uint32_t(desktop.w / 2); });
    // Settled: the back buffer matches the window for a while, so a size
    // the switch reported late would have undone it.
    int settled = 0;
    // Counts consecutive frames in which no switch is pending and the back buffer equals the
    // drawable size; any mismatch resets the count to 0, and 20 in a row means settled.
    const auto matchesWindow = [&] {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl, &w, &h);
        const bool matches =
            !device.switching && device.width == uint32_t(w) && device.height == uint32_t(h);
        settled = matches ? settled + 1 : 0;
        return settled == 20;
    };
    const bool switched = frames(true, matchesWindow);
    // Taken at once, before the switch back can change it.
    const std::vector<uint32_t> fullscreenSize = {device.width, device.height};
    // The read back buffer must hold 4 bytes per desktop pixel.
    const size_t fullscreenBytes = device.ReadBackBuffer().size();
    // Back to a (maximised) window: the back buffer follows its client area.
    settled = 0;
    const bool returned = frames(false, matchesWindow);
    std::cout.rdbuf(previousOut);
    ASSERT_TRUE(shrunk) << out.str();
    EXPECT_TRUE(switched) << out.str();
    EXPECT_EQ(fullscreenSize, (std::vector<uint32_t>{uint32_t(desktop.w), uint32_t(desktop.h)}));
    EXPECT_EQ(fullscreenBytes, size_t(desktop.w) * desktop.h * 4);
    EXPECT_TRUE(returned) << out.str() << device.width << "x" << device.height;
    // The device goes before screen and test are destroyed.
    test.game->graphics.reset();
}

} // namespace
} // namespace Trel::testing
