/*
 * Drives Input through fake devices and checks the polled results: key and mouse button states
 * against the previous poll, the input method following the last device used, pad connection
 * steps, pad button states, and the left stick's dead zone and scaling. It also checks that
 * Initialize keeps existing actions and key state, that autoplay draws from the shared random
 * generator, and that a game update polls only while the window is focused.
 */
#include "game_fixture.h"
#include "input_fixture.h"
#include "platform/random.h"

#include <functional>
#include <string>
#include <vector>

namespace Trel {
namespace {

using platform::XInputGamepad;
using testing::InputTest;

using InputPoll = InputTest;

constexpr int keyX = 88;

// A key and a mouse button read alike: a press and release between two polls
// is pressed at the first poll after it and released at the next.
TEST_F(InputPoll, KeysAndMouseButtonsCodeEachSampleAgainstThePollBefore) {
    struct Sample {
        bool down;
        bool tapped; // pressed and let go since the poll before
        ButtonState state;
    };
    // A tap between polls reads as Pressed even when the key is up (sample 6), then Released
    // (sample 7). A tap after a Pressed reads as Held (samples 9 and 12).
    const std::vector<Sample> samples = {
        {false, false, ButtonUp},     {true, false, ButtonPressed},   {true, false, ButtonHeld},
        {true, false, ButtonHeld},    {false, false, ButtonReleased}, {false, false, ButtonUp},
        {false, true, ButtonPressed}, {false, false, ButtonReleased}, {false, true, ButtonPressed},
        {true, true, ButtonHeld},     {false, false, ButtonReleased}, {false, true, ButtonPressed},
        {false, true, ButtonHeld},    {false, false, ButtonReleased},
    };
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& sample = samples[i];
        devices().down[keyX] = sample.down;
        devices().tapped[keyX] = sample.tapped;
        // All three mouse buttons get the same sample as the key, so every reading must match.
        for (size_t button = 0; button < 3; ++button) {
            devices().mouse[button] = sample.down;
            devices().clicked[button] = sample.tapped;
        }
        Input::Poll();
        EXPECT_EQ(Input::KeyState(keyX), sample.state) << "sample " << i;
        for (size_t button = 0; button < 3; ++button) {
            EXPECT_EQ(Input::mouseState[button], sample.state)
                << "sample " << i << " button " << button;
            // A button also counts as down when it was only tapped since the last poll.
            EXPECT_EQ(Input::mouseDown[button], sample.down || sample.tapped)
                << "sample " << i << " button " << button;
        }
    }
}

TEST_F(InputPoll, MethodFollowsTheLastDeviceUsedAndEachChangeIsPrintedOnce) {
    struct Step {
        std::string what;
        std::function<void(platform::FakeInputDevices&)> act;
        InputMethod method;
        std::string printed;
    };
    XInputGamepad pressingA;
    pressingA.wButtons = platform::padA;
    const std::vector<Step> steps = {
        {"first poll on the keyboard", [](auto&) {}, InputMethod::Keyboard,
         "INPUT MODE IS NOW: keyboard\n"},
        {"nothing moves", [](auto&) {}, InputMethod::Keyboard, ""},
        {"pad plugged in", [](auto& d) { d.SetPad(0, {}); }, InputMethod::Keyboard, ""},
        {"pad unchanged", [](auto&) {}, InputMethod::Keyboard, ""},
        {"pad button", [&](auto& d) { d.SetPad(0, pressingA); }, InputMethod::Gamepad,
         "INPUT MODE IS NOW: gamepad\n"},
        {"pad still", [](auto&) {}, InputMethod::Gamepad, ""},
        {"key tapped", [](auto& d) { d.tapped[keyX] = true; }, InputMethod::Keyboard,
         "INPUT MODE IS NOW: keyboard\n"},
        {"second pad moves", [](auto& d) { d.SetPad(2, {}), d.SetPad(2, {}); },
         InputMethod::Keyboard, ""},
        {"second pad again", [&](auto& d) { d.SetPad(2, pressingA); }, InputMethod::Gamepad,
         "INPUT MODE IS NOW: gamepad\n"},
        {"pad and key together", [&](auto& d) { d.SetPad(0, {}), d.down[keyX] = true; },
         InputMethod::Keyboard, "INPUT MODE IS NOW: keyboard\n"},
        {"pad after the key let go", [&](auto& d) { d.down[keyX] = false, d.SetPad(0, pressingA); },
         InputMethod::Gamepad, "INPUT MODE IS NOW: gamepad\n"},
        {"mouse click", [](auto& d) { d.tapped[1] = true; }, InputMethod::Keyboard,
         "INPUT MODE IS NOW: keyboard\n"},
    };
    for (const Step& step : steps) {
        step.act(devices());
        ::testing::internal::CaptureStdout();
        Input::Poll();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), step.printed) << step.what;
        EXPECT_EQ(Input::inputMethod, step.method) << step.what;
    }
}

TEST_F(InputPoll, PadConnectionStepsThroughPlugAndUnplug) {
    XInputGamepad held;
    held.wButtons = platform::padStart;
    held.sThumbLX = 1234;
    struct Step {
        bool plugged;
        PadConnection connection;
    };
    const std::vector<Step> steps = {
        {false, PadConnection::Disconnected}, {true, PadConnection::JustConnected},
        {true, PadConnection::Connected},     {false, PadConnection::JustDisconnected},
        {true, PadConnection::JustConnected}, {false, PadConnection::JustDisconnected},
        {false, PadConnection::Disconnected}, {false, PadConnection::Disconnected},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // Plugging sets the slot's reading; unplugging empties it.
        if (steps[i].plugged)
            devices().SetPad(3, held);
        else
            devices().pads[3].reset();
        Input::PollGamepads();
        const GamepadState& pad = Input::gamepads[3];
        EXPECT_EQ(pad.connection, steps[i].connection) << "step " << i;
        // The slot index stays on the state whether or not a pad is there.
        EXPECT_EQ(pad.userIndex, 3u);
        // An absent pad reads as all zeros, so its buttons read as let go.
        EXPECT_EQ(pad.current.Gamepad, steps[i].plugged ? held : XInputGamepad{}) << "step " << i;
    }
}

TEST_F(InputPoll, PadButtonStatesComeFromTheLastTwoReadings) {
    XInputGamepad a;
    a.wButtons = platform::padA;
    XInputGamepad start;
    start.wButtons = platform::padStart;
    devices().SetPad(0, a);
    Input::PollGamepads();
    EXPECT_EQ(Input::gamepads[0].GetAState(), ButtonPressed);
    EXPECT_EQ(Input::gamepads[0].GetStartState(), ButtonUp);
    // Switching from A to Start releases A and presses Start in the same poll.
    devices().SetPad(0, start);
    Input::PollGamepads();
    EXPECT_EQ(Input::gamepads[0].GetAState(), ButtonReleased);
    EXPECT_EQ(Input::gamepads[0].GetStartState(), ButtonPressed);
    // No new reading is set, so the unchanged Start reads as Held.
    Input::PollGamepads();
    EXPECT_EQ(Input::gamepads[0].GetStartState(), ButtonHeld);
}

TEST(LeftStick, DeadZoneIsASquareAndTheRimSnapsToFullTravel) {
    struct Case {
        int16_t raw;
        float x;
    };
    // The dead zone ends at 7848 on both sides. Past it, x is raw / 32767: 7849 gives 0.23954 and
    // 31128 gives 0.94998, while 31129 and beyond snap to 1, and -32768 is held to -1.
    const Case cases[] = {
        {0, 0.0f},         {7848, 0.0f},  {7849, 0.2395398f}, {-7848, 0.0f},   {-7849, -0.2395398f},
        {31128, 0.94998f}, {31129, 1.0f}, {32767, 1.0f},      {-32768, -1.0f}, {-31129, -1.0f},
    };
    for (const Case& c : cases) {
        GamepadState pad;
        pad.current.Gamepad.sThumbLX = c.raw;
        // The other axis stays put: the zone is tested per axis.
        pad.current.Gamepad.sThumbLY = 100;
        const StickPosition stick = pad.GetLeftStick();
        EXPECT_NEAR(stick.x, c.x, 1e-5f) << c.raw;
        // A y of 100 lies inside the dead zone, so it reads as 0.
        EXPECT_EQ(stick.y, 0.0f) << c.raw;
    }
    // y divides by 32768, x by 32767.
    GamepadState pad;
    pad.current.Gamepad.sThumbLY = 16384;
    pad.current.Gamepad.sThumbLX = 16384;
    // 16384 / 32768 gives exactly 0.5 for y, while 16384 / 32767 puts x just above it.
    EXPECT_EQ(pad.GetLeftStick().y, 0.5f);
    EXPECT_GT(pad.GetLeftStick().x, 0.5f);
    pad.current.Gamepad.sThumbLY = -7849;
    EXPECT_NEAR(pad.GetLeftStick().y, -0.23953247f, 1e-6f);
    pad.current.Gamepad.sThumbLY = -7848;
    EXPECT_EQ(pad.GetLeftStick().y, 0.0f);
}

TEST_F(InputPoll, InitializeTakesTheMethodFromPadZeroAndKeepsTheTablesAndKeys) {
    struct Case {
        int pluggedSlot; // -1 for none
        InputMethod method;
    };
    for (const Case& c : {Case{0, InputMethod::Gamepad}, Case{1, InputMethod::Keyboard},
                          Case{-1, InputMethod::Keyboard}}) {
        // Each case starts with no pads in the devices or in Input.
        devices().pads = {};
        Input::gamepads = {};
        if (c.pluggedSlot >= 0)
            devices().SetPad(static_cast<uint32_t>(c.pluggedSlot), {});
        devices().down[keyX] = true;
        // Two polls make the key Held before Initialize runs.
        Input::Poll();
        Input::Poll();
        // autoplay is set and "jump" replaced so the checks below show what Initialize resets and
        // what it keeps.
        Input::autoplay = true;
        Input::gameActions["jump"] = [] { return true; };
        Input::Initialize();
        EXPECT_EQ(Input::inputMethod, c.method) << c.pluggedSlot;
        EXPECT_FALSE(Input::autoplay);
        // A present entry is not replaced; the missing ones come back.
        EXPECT_TRUE(Input::CheckInput("jump"));
        EXPECT_EQ(Input::gameActions.size(), 34u);
        EXPECT_EQ(Input::systemActions.size(), 14u);
        // Initialize leaves the polled key state alone.
        EXPECT_EQ(Input::KeyState(keyX), ButtonHeld);
        devices().down[keyX] = false;
    }
}

TEST(RandomGenerator, FollowsTheCLibrarySequenceFromStateOne) {
    platform::RandomGenerator generator;
    std::vector<int> drawn;
    for (int i = 0; i < 6; ++i)
        drawn.push_back(generator.Next());
    // Six draws from a fresh generator are pinned.
    EXPECT_EQ(drawn, (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724}));
}

TEST_F(InputPoll, AutoplayAnswersGameActionsByTheParityOfTheSharedGenerator) {
    Input::autoplay = true;
    // A copy of the shared generator predicts each draw without touching the original.
    platform::RandomGenerator expected = platform::randomGenerator;
    int trues = 0;
    for (int call = 0; call < 200; ++call) {
        const std::string name = call % 3 == 0   ? "jump"
                                 : call % 3 == 1 ? "no such action"
                                                 : "pause";
        const bool answer = Input::CheckInput(name);
        // "pause" draws no number.
        const bool wanted = name != "pause" && expected.Next() % 2 == 1;
        EXPECT_EQ(answer, wanted) << "call " << call << " " << name;
        trues += answer;
    }
    EXPECT_GT(trues, 30);
    // Equal states prove the checks drew exactly as many numbers as predicted.
    EXPECT_EQ(platform::randomGenerator.state, expected.state);
    EXPECT_FALSE(Input::CheckSystemInput("autoplay"));
    // Asking for an unknown action does not add it to the table.
    EXPECT_EQ(Input::gameActions.count("no such action"), 0u);
}

TEST_F(InputPoll, GameUpdatePollsOnlyWhileTheWindowHasFocus) {
    testing::TestGame t;
    ::testing::internal::CaptureStdout();
    t.game->Initialize();
    ::testing::internal::GetCapturedStdout();
    t.input.devices.tapped[keyX] = true;
    // The cursor is placed outside the 640 by 480 window.
    t.input.devices.cursor = {-40, 700};
    t.window->focused = false;
    ::testing::internal::CaptureStdout();
    t.game->Update(0.016f);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // Without focus the update polls nothing: the tap is ignored and the cursor keeps its reset
    // value.
    EXPECT_EQ(Input::KeyState(keyX), ButtonUp);
    EXPECT_EQ(Input::cursor.x, 0);
    t.window->focused = true;
    ::testing::internal::CaptureStdout();
    t.game->Update(0.016f);
    // The first focused update polls, so the keyboard tap switches the method and prints the
    // change.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "INPUT MODE IS NOW: keyboard\n");
    EXPECT_EQ(Input::KeyState(keyX), ButtonPressed);
    // The cursor is taken at the mouse poll, outside the window too.
    EXPECT_EQ(Input::cursor.x, -40);
    EXPECT_EQ(Input::cursor.y, 700);
    t.game->Shutdown();
}

} // namespace
} // namespace Trel
