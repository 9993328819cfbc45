#pragma once

#include "core/vector2.h"
#include "input/action_map.h"
#include "platform/input_devices.h"

#include <array>
#include <cstdint>
#include <string>

namespace Trel {

class Space;

// One key or button at one poll, from its down flag then and at the poll
// before.
enum ButtonState : int {
    ButtonUp = 0,
    ButtonPressed = 1,
    ButtonHeld = 2,
    ButtonReleased = 3,
};

ButtonState ButtonStateOf(bool downBefore, bool downNow);

enum class InputMethod : int { Keyboard = 0, Gamepad = 1 };

enum class PadConnection : int {
    Disconnected = 0,
    JustConnected = 1,
    Connected = 2,
    JustDisconnected = 3,
};

struct StickPosition {
    float x = 0.0f;
    float y = 0.0f;
};

// One game pad at the latest poll and the poll before.
struct GamepadState {
    platform::XInputState current;
    platform::XInputState previous;
    PadConnection connection = PadConnection::Disconnected;
    uint32_t userIndex = 0;

    ButtonState GetButtonState(uint16_t mask) const;
    ButtonState GetAState() const { return GetButtonState(platform::padA); }
    ButtonState GetStartState() const { return GetButtonState(platform::padStart); }
    // The left stick with its square dead zone, snapped to full travel near
    // the rim.
    StickPosition GetLeftStick() const;
};

// The whole input state of the process: there is no input object.
class Input {
  public:
    static constexpr int mouseEntries = platform::mouseFlagCount;

    // Every start of a run: autoplay off, the method from pad 0, the action
    // tables filled (entries already present stay as they are).
    static void Initialize();

    // The frame's poll: pads, then keyboard, then mouse.
    static void Poll();
    static void PollGamepads();
    static void PollKeyboard();
    static void PollMouse();

    static ButtonState KeyState(int virtualKey);

    // A game action; while autoplay is on, a coin toss (and never "pause").
    static bool CheckInput(const std::string& name);
    static bool CheckSystemInput(const std::string& name);

    static std::array<bool, platform::virtualKeyCount> keys;
    static std::array<bool, platform::virtualKeyCount> previousKeys;
    // Left, right, middle, wheel up, wheel down, as the window's messages
    // had left them at the latest mouse poll; a button clicked since the
    // poll before reads as down.
    static std::array<bool, mouseEntries> mouseDown;
    static std::array<bool, mouseEntries> previousMouseDown;
    static std::array<ButtonState, mouseEntries> mouseState;
    static platform::ClientPoint cursor;
    static std::array<GamepadState, platform::padSlots> gamepads;
    static InputMethod inputMethod;

    static ActionMap systemActions;
    static ActionMap gameActions;
    static bool autoplay;
};

// The method at the last polled frame; a change prints the input-mode line.
extern InputMethod previousInputMethod;

// The world point under the polled mouse cursor, or under a client pixel of
// the game's window, through the space's live camera.
Vector2 MouseToWorld(const Space& space);
Vector2 ScreenToWorld(const Space& space, Vector2 pixel);

} // namespace Trel
