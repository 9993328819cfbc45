/*
 * Keeps the process's whole input state in static members of Input and updates it once per frame:
 * Poll reads pads, then keyboard, then mouse, and each reading keeps the previous poll beside the
 * current one so ButtonStateOf can tell press, hold and release apart. Any device that moves sets
 * the shared inputMethod, and Poll prints a line when it changes. Action checks go through the
 * action maps, and the cursor reaches world space through a space's camera.
 */
#include "input/input.h"

#include "core/game.h"
#include "core/space.h"
#include "graphics/window.h"
#include "input/action_tables.h"
#include "platform/random.h"

#include <iostream>
#include <utility>

namespace Trel {

std::array<bool, platform::virtualKeyCount> Input::keys{};
std::array<bool, platform::virtualKeyCount> Input::previousKeys{};
std::array<bool, Input::mouseEntries> Input::mouseDown{};
std::array<bool, Input::mouseEntries> Input::previousMouseDown{};
std::array<ButtonState, Input::mouseEntries> Input::mouseState{};
platform::ClientPoint Input::cursor;
std::array<GamepadState, platform::padSlots> Input::gamepads{};
InputMethod Input::inputMethod = InputMethod::Keyboard;
ActionMap Input::systemActions;
ActionMap Input::gameActions;
bool Input::autoplay = false;

// Starts as gamepad, so the first polled frame on the keyboard says so.
InputMethod previousInputMethod = InputMethod::Gamepad;

// For example, down at the last poll and still down now gives ButtonHeld; up then and down now
// gives ButtonPressed.
ButtonState ButtonStateOf(bool downBefore, bool downNow) {
    if (downNow)
        return downBefore ? ButtonHeld : ButtonPressed;
    return downBefore ? ButtonReleased : ButtonUp;
}

ButtonState GamepadState::GetButtonState(uint16_t mask) const {
    return ButtonStateOf((previous.Gamepad.wButtons & mask) != 0,
                         (current.Gamepad.wButtons & mask) != 0);
}

namespace {

constexpr int16_t leftThumbDeadZone = 7849;

// One stick axis: zero inside the dead zone, full travel past 0.95.
float StickAxisBeyondDeadZone(int16_t raw, float divisor) {
    const float value = static_cast<float>(raw) / divisor;
    // The test is on the raw value in each axis separately, so the dead zone is square: raw 7848
    // reads 0, raw 7849 reads about 0.24.
    if ((value > 0.0f && raw < leftThumbDeadZone) || (value < 0.0f && raw > -leftThumbDeadZone))
        return 0.0f;
    // For example, raw 31200 over 32767 is about 0.952, which snaps to 1.
    if (value > 0.95f)
        return 1.0f;
    if (value < -0.95f)
        return -1.0f;
    return value;
}

// Each Just state lasts one poll. A failed read right after JustConnected goes straight to
// JustDisconnected, and a good read after JustDisconnected goes back to JustConnected.
PadConnection NextConnection(PadConnection connection, bool read) {
    switch (connection) {
    case PadConnection::Disconnected:
        return read ? PadConnection::JustConnected : PadConnection::Disconnected;
    case PadConnection::JustConnected:
        return read ? PadConnection::Connected : PadConnection::JustDisconnected;
    case PadConnection::Connected:
        return read ? PadConnection::Connected : PadConnection::JustDisconnected;
    case PadConnection::JustDisconnected:
        return read ? PadConnection::JustConnected : PadConnection::Disconnected;
    }
    // Reached only by a value outside the four listed states, which is returned unchanged.
    return connection;
}

} // namespace

StickPosition GamepadState::GetLeftStick() const {
    // The two divisors differ: a full-left x reaches -1 only by the snap.
    return {StickAxisBeyondDeadZone(current.Gamepad.sThumbLX, 32767.0f),
            StickAxisBeyondDeadZone(current.Gamepad.sThumbLY, 32768.0f)};
}

void Input::Initialize() {
    autoplay = false;
    PollGamepads();
    const PadConnection first = gamepads[0].connection;
    // Both states count because one poll from Disconnected reaches only JustConnected, while a pad
    // already polled in an earlier run may be Connected.
    inputMethod = first == PadConnection::JustConnected || first == PadConnection::Connected
                      ? InputMethod::Gamepad
                      : InputMethod::Keyboard;
    AddSystemActions(systemActions);
    AddGameActions(gameActions);
}

void Input::Poll() {
    // Pads first: when a pad and the keyboard both move in one frame, the
    // keyboard wins.
    PollGamepads();
    PollKeyboard();
    PollMouse();
    if (inputMethod != previousInputMethod) {
        std::cout << "INPUT MODE IS NOW: "
                  << (inputMethod == InputMethod::Gamepad ? "gamepad" : "keyboard") << std::endl;
        previousInputMethod = inputMethod;
    }
}

void Input::PollGamepads() {
    platform::InputDevices& devices = platform::Devices();
    for (uint32_t slot = 0; slot < gamepads.size(); ++slot) {
        GamepadState& pad = gamepads[slot];
        pad.userIndex = slot;
        pad.previous = pad.current;
        // Cleared before the read, so nothing from the last poll remains in current.
        pad.current = {};
        const uint32_t result = devices.ReadPad(pad.userIndex, pad.current);
        // A pad just plugged in (no packet before) does not take the method.
        if (pad.current.dwPacketNumber > pad.previous.dwPacketNumber &&
            pad.previous.dwPacketNumber != 0)
            inputMethod = InputMethod::Gamepad;
        pad.connection = NextConnection(pad.connection, result == platform::padReadOk);
    }
}

void Input::PollKeyboard() {
    // After the swap, previousKeys holds the last poll, and the loop below overwrites every entry
    // of keys.
    std::swap(keys, previousKeys);
    platform::InputDevices& devices = platform::Devices();
    for (int key = 0; key < platform::virtualKeyCount; ++key) {
        const bool down = devices.QueryKey(key);
        keys[static_cast<size_t>(key)] = down;
        // The mouse buttons have key codes too, so a click counts as keyboard.
        if (down)
            inputMethod = InputMethod::Keyboard;
    }
}

void Input::PollMouse() {
    platform::InputDevices& devices = platform::Devices();
    cursor = devices.Cursor();
    mouseDown = devices.Mouse();
    // Compares against previousMouseDown, which is copied below rather than swapped, since
    // mouseDown is replaced whole.
    for (size_t entry = 0; entry < mouseDown.size(); ++entry)
        mouseState[entry] = ButtonStateOf(previousMouseDown[entry], mouseDown[entry]);
    previousMouseDown = mouseDown;
}

ButtonState Input::KeyState(int virtualKey) {
    const auto key = static_cast<size_t>(virtualKey);
    // No range check: virtualKey must lie in 0 to virtualKeyCount - 1.
    return ButtonStateOf(previousKeys[key], keys[key]);
}

bool Input::CheckInput(const std::string& name) {
    if (autoplay)
        return name != "pause" && platform::Random() % 2 == 1;
    return CheckAction(gameActions, name);
}

bool Input::CheckSystemInput(const std::string& name) {
    return CheckAction(systemActions, name);
}

Vector2 MouseToWorld(const Space& space) {
    return ScreenToWorld(
        space, {static_cast<float>(Input::cursor.x), static_cast<float>(Input::cursor.y)});
}

Vector2 ScreenToWorld(const Space& space, Vector2 pixel) {
    // With no window, a zero width and height reach the camera.
    const float width = game->window ? static_cast<float>(game->window->width) : 0.0f;
    const float height = game->window ? static_cast<float>(game->window->height) : 0.0f;
    return space.camera.ScreenToWorld(pixel, width, height);
}

} // namespace Trel
