/*
 * Tests the SDL input layer by feeding hand-built SDL events to SdlInputDevices::HandleEvent and
 * reading them back with QueryKey, Mouse, Cursor and ReadPad, with Windows virtual-key codes and
 * XInput ranges as the common terms. Key and button presses are latched, so a press and release
 * between two queries reads once, while a held key reads on every query. One test installs the
 * devices through SetDevices into the game's Input polling and restores the globals it touched
 * afterwards. The pad tests use SDL's virtual joystick, and tests needing a display or a virtual
 * pad skip where the platform has neither.
 */
#include "input/action_tables.h"
#include "input/input.h"
#include "platform/native_window.h"
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace Trel::platform {
namespace {

// Builds a zeroed event that carries only the type and the scancode; every other field, modifiers
// and repeat flag included, stays zero.
SDL_Event KeyEvent(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event ButtonEvent(uint8_t button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    return event;
}

// direction defaults to normal; SDL_MOUSEWHEEL_FLIPPED marks a wheel whose reported sign is
// reversed.
SDL_Event WheelEvent(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = direction;
    return event;
}

TEST(SdlKeys, ScancodesGiveWindowsVirtualKeyCodes) {
    struct Case {
        SDL_Scancode scancode;
        int first;
        int second;
    };
    // Each case gives the specific virtual key and, for a sided modifier, the generic one it also
    // sets, or 0. Unmapped scancodes such as F13 and UNKNOWN give 0 for both.
    const Case cases[] = {
        {SDL_SCANCODE_A, 65, 0},        {SDL_SCANCODE_Z, 90, 0},
        {SDL_SCANCODE_1, 49, 0},        {SDL_SCANCODE_9, 57, 0},
        {SDL_SCANCODE_0, 48, 0},        {SDL_SCANCODE_F1, 112, 0},
        {SDL_SCANCODE_F12, 123, 0},     {SDL_SCANCODE_RETURN, 13, 0},
        {SDL_SCANCODE_KP_ENTER, 13, 0}, {SDL_SCANCODE_ESCAPE, 27, 0},
        {SDL_SCANCODE_SPACE, 32, 0},    {SDL_SCANCODE_LEFT, 37, 0},
        {SDL_SCANCODE_UP, 38, 0},       {SDL_SCANCODE_RIGHT, 39, 0},
        {SDL_SCANCODE_DOWN, 40, 0},     {SDL_SCANCODE_KP_0, 96, 0},
        {SDL_SCANCODE_KP_1, 97, 0},     {SDL_SCANCODE_KP_9, 105, 0},
        {SDL_SCANCODE_KP_PLUS, 107, 0}, {SDL_SCANCODE_KP_DIVIDE, 111, 0},
        {SDL_SCANCODE_GRAVE, 192, 0},   {SDL_SCANCODE_EQUALS, 187, 0},
        {SDL_SCANCODE_MINUS, 189, 0},   {SDL_SCANCODE_APOSTROPHE, 222, 0},
        {SDL_SCANCODE_SLASH, 191, 0},   {SDL_SCANCODE_LSHIFT, 160, 16},
        {SDL_SCANCODE_RSHIFT, 161, 16}, {SDL_SCANCODE_LCTRL, 162, 17},
        {SDL_SCANCODE_RCTRL, 163, 17},  {SDL_SCANCODE_RALT, 165, 18},
        {SDL_SCANCODE_UNKNOWN, 0, 0},   {SDL_SCANCODE_F13, 0, 0},
    };
    for (const Case& c : cases) {
        const VirtualKeys keys = VirtualKeysOfScancode(c.scancode);
        EXPECT_EQ(keys.first, c.first) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(keys.second, c.second) << SDL_GetScancodeName(c.scancode);
    }
}

TEST(SdlKeys, ATapBetweenQueriesIsSeenOnceAndAHeldKeyEveryTime) {
    SdlInputDevices devices;
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_X, true));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_X, false));
    // The tap was released before this first query yet still reads true once; the second query
    // finds it spent.
    EXPECT_TRUE(devices.QueryKey('X'));
    EXPECT_FALSE(devices.QueryKey('X'));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_X, true));
    // Auto-repeat sends more downs; one up still lets go.
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_X, true));
    // Held through two downs, the key reads true on both queries, and the single up below still
    // releases it.
    EXPECT_TRUE(devices.QueryKey('X'));
    EXPECT_TRUE(devices.QueryKey('X'));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_X, false));
    EXPECT_FALSE(devices.QueryKey('X'));
    // Codes outside the table, -1 and 223, read false.
    EXPECT_FALSE(devices.QueryKey(-1));
    EXPECT_FALSE(devices.QueryKey(223));
}

TEST(SdlKeys, GenericModifierCodeIsDownWhileEitherSideIs) {
    SdlInputDevices devices;
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_LSHIFT, true));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_RSHIFT, true));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_LSHIFT, false));
    // 16 is generic Shift, still down because right Shift is held after left was released; 161
    // reads the held right key directly.
    EXPECT_TRUE(devices.QueryKey(16));
    EXPECT_TRUE(devices.QueryKey(161));
    EXPECT_TRUE(devices.QueryKey(160)); // the press before this query
    // The latch from the earlier press is now spent, so left Shift reads as released.
    EXPECT_FALSE(devices.QueryKey(160));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_RSHIFT, false));
    EXPECT_FALSE(devices.QueryKey(16));
    // Return and keypad Enter share a code the same way.
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_RETURN, true));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_KP_ENTER, true));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_RETURN, false));
    // 13 stays down on both queries because keypad Enter is still held after Return was released.
    EXPECT_TRUE(devices.QueryKey(13));
    EXPECT_TRUE(devices.QueryKey(13));
}

TEST(SdlMouse, ButtonsAreKeysAndFlagsAndAWheelNotchLastsUntilItIsRead) {
    SdlInputDevices devices;
    devices.HandleEvent(ButtonEvent(SDL_BUTTON_RIGHT, true));
    // Mouse() index 1 is the right button, which is also virtual key 2. Middle is index 2 and key
    // 4, and X2 is key 6.
    EXPECT_TRUE(devices.Mouse()[1]);
    EXPECT_TRUE(devices.QueryKey(2));
    devices.HandleEvent(ButtonEvent(SDL_BUTTON_MIDDLE, true));
    devices.HandleEvent(ButtonEvent(SDL_BUTTON_MIDDLE, false));
    EXPECT_TRUE(devices.Mouse()[2]) << "a click between two reads";
    EXPECT_FALSE(devices.Mouse()[2]);
    // The click still reads through QueryKey after Mouse() spent its own latch, so the two kinds
    // of read keep separate latches.
    EXPECT_TRUE(devices.QueryKey(4));
    devices.HandleEvent(ButtonEvent(SDL_BUTTON_X2, true));
    EXPECT_TRUE(devices.QueryKey(6));

    // Flags 3 and 4 are the up and down wheel notches, as the checks below use them, and each
    // Mouse() call takes any notch it reads.
    const auto notches = [&devices] {
        const MouseFlags read = devices.Mouse();
        return std::make_pair(read[3], read[4]);
    };
    using Notches = std::pair<bool, bool>;
    devices.HandleEvent(WheelEvent(1));
    devices.HandleEvent(ButtonEvent(SDL_BUTTON_RIGHT, false));
    EXPECT_FALSE(devices.Mouse()[1]);
    EXPECT_EQ(notches(), Notches(false, false)) << "the read above took the notch";
    devices.HandleEvent(WheelEvent(-2));
    // -2 gives one down notch: only the sign counts.
    EXPECT_EQ(notches(), Notches(false, true));
    // A flipped wheel reports the other sign for the same turn; the later
    // notch of two unread ones counts.
    devices.HandleEvent(WheelEvent(1));
    devices.HandleEvent(WheelEvent(-1, SDL_MOUSEWHEEL_FLIPPED));
    EXPECT_EQ(notches(), Notches(true, false));
    // A zero wheel move sets neither notch.
    devices.HandleEvent(WheelEvent(0));
    EXPECT_EQ(notches(), Notches(false, false));
}

// A pad's axis events arrive in the same pump as the wheel's, after it.
TEST(SdlMouse, AWheelNotchFollowedByPadEventsStillZooms) {
    SdlInputDevices devices;
    // SetDevices returns the devices it replaces, so they can be put back at the end. The game
    // actions are saved, rebuilt by AddGameActions for the test, and then restored together with
    // the mouse-state globals, so later tests see them as before.
    InputDevices* previous = SetDevices(&devices);
    const ActionMap savedActions = Trel::Input::gameActions;
    Trel::Input::gameActions.clear();
    AddGameActions(Trel::Input::gameActions);
    devices.HandleEvent(WheelEvent(1));
    // Three stick moves arrive after the wheel, as they would in one pump, and must leave the
    // pending notch in place.
    for (int16_t value : {1200, 2400, -300}) {
        SDL_Event axis{};
        axis.type = SDL_CONTROLLERAXISMOTION;
        axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        axis.caxis.value = value;
        devices.HandleEvent(axis);
    }
    // The first poll takes the notch and sees zoom_in, and the second poll finds nothing left.
    Trel::Input::PollMouse();
    EXPECT_TRUE(Trel::Input::CheckInput("zoom_in"));
    Trel::Input::PollMouse();
    EXPECT_FALSE(Trel::Input::CheckInput("zoom_in"));
    SetDevices(previous);
    Trel::Input::gameActions = savedActions;
    Trel::Input::mouseDown = {};
    Trel::Input::previousMouseDown = {};
    Trel::Input::mouseState = {};
}

// The devices live for the process, the window for the game: a cursor read
// once the window and SDL's video are gone keeps the last place seen.
TEST(SdlMouse, TheCursorOutlivesTheWindow) {
    // Creating an SDL window needs an X display here, so the test skips when DISPLAY is unset.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    SdlInputDevices devices;
    std::unique_ptr<NativeWindow> window = CreateSdlWindow("cursor test");
    const ClientPoint seen = devices.Cursor();
    window.reset();
    // Destroying the window must also shut SDL's video down; the cursor read after it has to work
    // without video.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    const ClientPoint after = devices.Cursor();
    EXPECT_EQ(after.x, seen.x);
    EXPECT_EQ(after.y, seen.y);
}

TEST(SdlPads, AxesMapIntoTheXInputRanges) {
    struct StickCase {
        int16_t sdl;
        int16_t xinput;
    };
    // The Y axis is negated: -100 gives 100 and 32767 gives -32767, while -32768, whose negation
    // does not fit in int16_t, gives 32767.
    for (const StickCase c : {StickCase{0, 0}, StickCase{-32768, 32767}, StickCase{32767, -32767},
                              StickCase{-100, 100}}) {
        EXPECT_EQ(XInputStickY(c.sdl), c.xinput) << c.sdl;
    }
    struct TriggerCase {
        int16_t sdl;
        int xinput;
    };
    // Triggers go from 0..32767 to 0..255, for example 16384 to 128 and 24672 to 192, and negative
    // values read as 0.
    for (const TriggerCase c : {TriggerCase{0, 0}, TriggerCase{32767, 255}, TriggerCase{-5, 0},
                                TriggerCase{16384, 128}, TriggerCase{24672, 192}}) {
        EXPECT_EQ(XInputTrigger(c.sdl), c.xinput) << c.sdl;
    }
}

TEST(SdlPads, EmptySlotsReadAsNotConnected) {
    SdlInputDevices devices;
    // The packet number is preset to 7 to show that reading an empty slot leaves the state as it
    // was. Slot 4, beyond the four XInput slots, is refused the same way.
    XInputState state;
    state.dwPacketNumber = 7;
    for (uint32_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(devices.ReadPad(slot, state), padNotConnected) << slot;
    EXPECT_EQ(state.dwPacketNumber, 7u);
}

} // namespace
} // namespace Trel::platform

namespace Trel::platform {
namespace {

// A pad SDL itself makes up, so the controller path runs without hardware.
struct VirtualPad {
    // ready stays false if the controller subsystem fails to start or the virtual joystick cannot
    // be attached or opened; the test then skips with SDL's error.
    VirtualPad() {
        ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!ready)
            return;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        joystick = deviceIndex >= 0 ? SDL_JoystickOpen(deviceIndex) : nullptr;
        ready = joystick != nullptr;
    }
    // Only what was opened is closed and detached, but the InitSubSystem call is balanced every
    // time, because SDL counts subsystem starts.
    ~VirtualPad() {
        if (joystick) {
            SDL_JoystickClose(joystick);
            SDL_JoystickDetachVirtual(deviceIndex);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool ready = false;
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST(SdlPads, APluggedPadTakesSlotZeroAndCountsPacketsOnChange) {
    VirtualPad virtualPad;
    if (!virtualPad.ready)
        GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    SdlInputDevices devices;
    // OpenPads picks up the attached virtual pad in slot 0, and slot 1 stays empty.
    devices.OpenPads();
    XInputState state;
    ASSERT_EQ(devices.ReadPad(0, state), padReadOk);
    // The first read of a newly opened pad reports packet 1.
    EXPECT_EQ(state.dwPacketNumber, 1u);
    EXPECT_EQ(devices.ReadPad(1, state), padNotConnected);

    SDL_JoystickSetVirtualButton(virtualPad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(virtualPad.joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(virtualPad.joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // SDL_GameControllerUpdate makes the changed virtual state visible to the next read.
    SDL_GameControllerUpdate();
    ASSERT_EQ(devices.ReadPad(0, state), padReadOk);
    EXPECT_EQ(state.dwPacketNumber, 2u);
    EXPECT_EQ(state.Gamepad.wButtons, padA);
    // SDL's -32768 on the left Y axis reads as XInput's 32767, and the right trigger's 32767 reads
    // as 255.
    EXPECT_EQ(state.Gamepad.sThumbLY, 32767);
    EXPECT_EQ(state.Gamepad.bRightTrigger, 255);
    // The state has not changed, so the packet number stays at 2: it moves only on change.
    ASSERT_EQ(devices.ReadPad(0, state), padReadOk);
    EXPECT_EQ(state.dwPacketNumber, 2u);

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = SDL_JoystickInstanceID(virtualPad.joystick);
    // The removal arrives as an event carrying the joystick's instance id, and after it slot 0
    // reads as not connected.
    devices.HandleEvent(removed);
    EXPECT_EQ(devices.ReadPad(0, state), padNotConnected);
}

} // namespace
} // namespace Trel::platform
