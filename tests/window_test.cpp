/*
 * Tests the window's message procedure: size messages are printed and resize a running device
 * unless zero, activation reaches the sound manager and, once started, the device, and setCursor
 * hides the cursor only over the client area outside edit mode and the editor cursor. Other tests
 * map SDL events to procedure messages and, with an X display, check that a pump delivers only the
 * last of many queued focus changes, and none when a quit or close follows them. The fixture
 * mirrors the mode tests' one, but also resets the static Window::cursorHidden around each test so
 * no state leaks between tests.
 */
#include "device_fixture.h"
#include "game_fixture.h"
#include "graphics/graphics_manager.h"
#include "input/editor_cursor.h"
#include "platform/sdl/sdl_window.h"
#include "sound_fixture.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace Trel::testing {
namespace {

using Kind = platform::WindowMessage::Kind;

// The game's window and device on a null window, as the start leaves them.
struct WindowProcedure : ::testing::Test {
    WindowProcedure() {
        auto owned = std::make_unique<platform::NullWindow>(64, 32);
        native = owned.get();
        window = std::make_unique<Window>(std::move(owned));
        test.game->graphics = std::make_unique<GraphicsManager>();
        test.game->graphics->device = std::make_unique<GraphicsDevice>();
        device = test.game->graphics->device.get();
        Window::cursorHidden = false;
        previousOut = std::cout.rdbuf(out.rdbuf());
    }
    ~WindowProcedure() override {
        std::cout.rdbuf(previousOut);
        test.game->graphics.reset();
        Window::cursorHidden = false;
    }

    // One flag fills both active and overClient: the activate tests read the first, the setCursor
    // test the second.
    void Send(Kind kind, uint32_t width = 0, uint32_t height = 0, bool flag = false) {
        platform::WindowMessage message;
        message.kind = kind;
        message.width = width;
        message.height = height;
        message.active = flag;
        message.overClient = flag;
        native->Send(message);
    }

    TestGame test;
    platform::NullWindow* native = nullptr;
    std::unique_ptr<Window> window;
    GraphicsDevice* device = nullptr;
    std::ostringstream out;
    std::streambuf* previousOut = nullptr;
};

TEST_F(WindowProcedure, SizeIsPrintedAndResizesALiveDeviceUnlessZero) {
    Send(Kind::size, 100, 50); // before the device starts: printed only
    ASSERT_TRUE(device->Initialize(*window));
    // 0 by 0 is printed but ignored: the width stays at the initial 64.
    Send(Kind::size, 0, 0);
    EXPECT_EQ(device->width, 64u);
    Send(Kind::size, 120, 60);
    EXPECT_EQ(device->width, 120u);
    // The window's own size follows the device's.
    EXPECT_EQ(window->height, 60);
    EXPECT_EQ(out.str(),
              "WINDOW RESIZE: 100 x 50\nWINDOW RESIZE: 0 x 0\nWINDOW RESIZE: 120 x 60\n");
}

TEST_F(WindowProcedure, ActivationReachesTheDeviceOnceItExistsAndAlwaysTheSound) {
    Send(Kind::activate, 0, 0, true); // no sound manager yet: nothing at all
    test.game->sound = RecordedSound(std::make_shared<RecordingOutput::Record>());
    // With a sound manager but no device, losing focus only pauses the sound.
    Send(Kind::activate, 0, 0, false);
    EXPECT_TRUE(native->calls.empty()) << "no device yet";
    EXPECT_TRUE(test.game->sound->paused);
    ASSERT_TRUE(device->Initialize(*window));
    // Once the device exists, regaining focus in windowed mode maximises the window, as in the
    // mode tests.
    Send(Kind::activate, 0, 0, true);
    EXPECT_EQ(native->calls, (std::vector<std::string>{"maximize"}));
    EXPECT_FALSE(test.game->sound->paused);
}

TEST_F(WindowProcedure, TheCursorHidesOverTheClientAreaOnlyDuringPlay) {
    // The cursor is hidden only over the client area outside edit mode with the editor cursor
    // inactive; show and hide are called only when that state changes.
    const struct {
        bool overClient;
        bool editMode;
        bool editorCursor;
        std::vector<std::string> calls;
    } steps[] = {
        {true, false, false, {"hide cursor"}},
        {true, false, false, {}}, // already hidden
        {false, false, false, {"show cursor"}},
        {false, false, false, {}},
        {true, false, false, {"hide cursor"}},
        {true, true, false, {"show cursor"}},
        {true, false, false, {"hide cursor"}},
        {true, false, true, {"show cursor"}},
        {true, false, true, {}},
        {true, false, false, {"hide cursor"}},
    };
    test.game->editorCursor = std::make_unique<EditorCursor>();
    for (const auto& step : steps) {
        test.game->editMode = step.editMode;
        test.game->editorCursor->active = step.editorCursor;
        native->calls.clear();
        Send(Kind::setCursor, 0, 0, step.overClient);
        EXPECT_EQ(native->calls, step.calls)
            << step.overClient << step.editMode << step.editorCursor;
        EXPECT_EQ(Window::cursorHidden, step.overClient && !step.editMode && !step.editorCursor);
    }
}

TEST(SdlWindowMessages, EventsBecomeTheProcedureMessages) {
    // Builds an SDL window event carrying the given window event id.
    auto windowEvent = [](SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        return event;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    const struct {
        const char* what;
        SDL_Event event;
        Kind kind;
        uint32_t width, height;
        bool active, overClient;
    } cases[] = {
        {"resize reports the drawable size", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), Kind::size,
         300, 200, false, false},
        {"minimising is a size of 0 by 0", windowEvent(SDL_WINDOWEVENT_MINIMIZED), Kind::size, 0, 0,
         false, false},
        {"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Kind::activate, 0, 0, true,
         false},
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Kind::activate, 0, 0, false, false},
        {"entering", windowEvent(SDL_WINDOWEVENT_ENTER), Kind::setCursor, 0, 0, false, true},
        {"leaving", windowEvent(SDL_WINDOWEVENT_LEAVE), Kind::setCursor, 0, 0, false, false},
        {"moving over the client area", motion, Kind::setCursor, 0, 0, false, true},
        {"a key", key, Kind::other, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        // 300x200 is the drawable size: resizes report it, and minimising reports 0 by 0 in its
        // place.
        const auto message = platform::WindowMessageOf(c.event, 300, 200);
        EXPECT_EQ(message.kind, c.kind) << c.what;
        EXPECT_EQ(message.width, c.width) << c.what;
        EXPECT_EQ(message.height, c.height) << c.what;
        EXPECT_EQ(message.active, c.active) << c.what;
        EXPECT_EQ(message.overClient, c.overClient) << c.what;
    }
}

// Focus flips queued faster than the game pumps them: every activation the
// procedure is given switches the display mode, over a tenth of a second each.
TEST(SdlWindowPump, OnlyTheLastQueuedActivationCountsAndNoneAheadOfAClose) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    auto window = platform::CreateSdlWindow("pump test");
    std::vector<bool> told;
    window->SetMessageHandler([&told](const platform::WindowMessage& message) {
        if (message.kind == Kind::activate)
            told.push_back(message.active);
    });
    // Drains what creating the window queued, so those events are not counted.
    window->Pump(); // what making the window queued
    const auto push = [](SDL_EventType type, SDL_WindowEventID id = SDL_WINDOWEVENT_NONE) {
        SDL_Event event{};
        event.type = type;
        event.window.event = id;
        SDL_PushEvent(&event);
    };
    const struct {
        const char* what;
        int flips; // alternately lost and gained, lost first
        SDL_EventType closing;
        SDL_WindowEventID closingId;
        std::vector<bool> told;
    } steps[] = {
        {"200 flips end active: the last one is told",
         200,
         SDL_FIRSTEVENT,
         SDL_WINDOWEVENT_NONE,
         {true}},
        {"200 more change nothing", 200, SDL_FIRSTEVENT, SDL_WINDOWEVENT_NONE, {}},
        {"one more ends inactive", 201, SDL_FIRSTEVENT, SDL_WINDOWEVENT_NONE, {false}},
        {"a quit behind them", 201, SDL_QUIT, SDL_WINDOWEVENT_NONE, {}},
        {"a close behind them", 200, SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, {}},
    };
    for (const auto& step : steps) {
        told.clear();
        // Even flips are losses and odd flips gains, so 200 flips end gained and 201 end lost.
        // Flips that end where the previous pump left the focus tell nothing.
        for (int flip = 0; flip < step.flips; ++flip)
            push(SDL_WINDOWEVENT,
                 flip % 2 ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
        // SDL_FIRSTEVENT marks a step with no closing event.
        if (step.closing != SDL_FIRSTEVENT)
            push(step.closing, step.closingId);
        const platform::PumpResult pumped = window->Pump();
        EXPECT_EQ(told, step.told) << step.what;
        // quit is set only by SDL_QUIT and destroyed only by the close window event, and in both
        // cases none of the queued activations ahead of them are told.
        EXPECT_EQ(pumped.quit, step.closing == SDL_QUIT) << step.what;
        EXPECT_EQ(pumped.destroyed, step.closingId == SDL_WINDOWEVENT_CLOSE) << step.what;
    }
}

} // namespace
} // namespace Trel::testing
