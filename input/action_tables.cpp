/*
 * Fills action tables with predicates over the polled keyboard, mouse and first gamepad; each
 * predicate is evaluated only when its action is checked. Pressed predicates compare against
 * ButtonPressed and Held ones against ButtonHeld, so the two kinds never answer true for the same
 * button in the same frame. System actions cover editor and debug commands, game actions cover
 * menus, movement and combat. Several actions share an input: Escape answers pause, menu_cancel,
 * deactivate_autoplay and skip_menus in the same frame.
 */
#include "input/action_tables.h"

#include "input/input.h"

#include <cstdint>
#include <string>

namespace Trel {

namespace {

using platform::XInputGamepad;

// Windows virtual-key codes of the bound keys.
enum Key : int {
    keyReturn = 13,
    keyControl = 17,
    keyEscape = 27,
    keySpace = 32,
    keyLeft = 37,
    keyUp = 38,
    keyRight = 39,
    keyDown = 40,
    keyB = 66,
    keyC = 67,
    keyE = 69,
    keyF = 70,
    keyG = 71,
    keyM = 77,
    keyN = 78,
    keyS = 83,
    keyX = 88,
    keyZ = 90,
    keyNumpad1 = 97,
    keyF1 = 112,
    keyF2 = 113,
    keyF3 = 114,
    keyF4 = 115,
    keyF5 = 116,
    keyF6 = 117,
    keyF7 = 118,
    keyF8 = 119,
    keyLeftShift = 160,
    keyPlus = 187,
    keyGrave = 192,
};

// Slots of Input::mouseState and Input::mouseDown; slot 2 is bound to no action here.
enum MouseEntry : size_t { mouseLeft = 0, mouseRight = 1, wheelUp = 3, wheelDown = 4 };

bool KeyPressed(int key) {
    return Input::KeyState(key) == ButtonPressed;
}
bool KeyHeld(int key) {
    return Input::KeyState(key) == ButtonHeld;
}

// Only the first pad drives the actions.
const GamepadState& Pad() {
    return Input::gamepads[0];
}
bool PadPressed(uint16_t mask) {
    return Pad().GetButtonState(mask) == ButtonPressed;
}
bool PadHeld(uint16_t mask) {
    return Pad().GetButtonState(mask) == ButtonHeld;
}

// Menu flicks read the sticks raw, without a dead zone, both axes over 32767.
using StickAxis = int16_t XInputGamepad::*;
float Tilt(const XInputGamepad& pad, StickAxis axis) {
    return static_cast<float>(pad.*axis) / 32767.0f;
}
bool StickRises(StickAxis axis) {
    return Tilt(Pad().current.Gamepad, axis) > 0.75f &&
           !(Tilt(Pad().previous.Gamepad, axis) > 0.75f);
}
// The mirror test: a raw reading of -24576 or lower, only in the frame it first gets there.
bool StickFalls(StickAxis axis) {
    return Tilt(Pad().current.Gamepad, axis) < -0.75f &&
           !(Tilt(Pad().previous.Gamepad, axis) < -0.75f);
}

bool MousePressed(MouseEntry entry) {
    return Input::mouseState[entry] == ButtonPressed;
}

// Control pressed in the same frame as the letter is ButtonPressed, not ButtonHeld, so it must go
// down at least one frame earlier.
bool CtrlAnd(int key) {
    return KeyHeld(keyControl) && KeyPressed(key);
}
// Digits 1 to 9 map onto consecutive numpad codes: digit 3 gives 97 + 3 - 1 = 99. Only the left
// Shift counts, and it must already be held.
bool NumpadWithShift(int digit) {
    return KeyPressed(keyNumpad1 + digit - 1) && KeyHeld(keyLeftShift);
}

} // namespace

void AddSystemActions(ActionMap& actions) {
    actions.emplace("editor_activate", [] { return KeyPressed(keyF6); });
    actions.emplace("deactivate_autoplay",
                    [] { return KeyPressed(keyEscape) || PadPressed(platform::padStart); });
    actions.emplace("editor_save", [] { return KeyPressed(keyF7); });
    actions.emplace("load_level",
                    [] { return KeyPressed(keyF8) || PadPressed(platform::padBack); });
    actions.emplace("console", [] { return KeyPressed(keyGrave); });
    actions.emplace("create_terrain_at_mouse", [] { return KeyPressed(keyF2); });
    actions.emplace("create_entity_at_mouse", [] { return KeyPressed(keyF1); });
    // Shift must already be held when the left button goes down, as Control is for CtrlAnd.
    actions.emplace("create_last_archetype",
                    [] { return KeyHeld(keyLeftShift) && MousePressed(mouseLeft); });
    actions.emplace("restart", [] { return KeyPressed(keyF5); });
    actions.emplace("autoplay", [] { return KeyPressed(keyPlus); });
    actions.emplace("god_mode", [] {
        const uint8_t trigger = Pad().current.Gamepad.bRightTrigger;
        // 0.003921569 is 1/255, so the trigger counts as down from a reading of 192 up (191 gives
        // about 0.749, 192 about 0.753), which also clears the test against 30.
        const bool triggerDown = trigger > 30 && trigger * 0.003921569f > 0.75f;
        // The pad route needs the trigger down when Back goes down; load_level answers that same
        // Back press.
        return CtrlAnd(keyG) || (triggerDown && PadPressed(platform::padBack));
    });
    actions.emplace("next_level", [] { return CtrlAnd(keyN); });
    actions.emplace("previous_level", [] { return CtrlAnd(keyB); });
    actions.emplace("end_game", [] { return CtrlAnd(keyM); });
}

void AddGameActions(ActionMap& actions) {
    using platform::padA;
    using platform::padB;
    using platform::padBack;
    using platform::padStart;
    using platform::padX;
    using platform::padY;
    // Either stick's vertical axis steps the menu; up is a positive Y reading.
    actions.emplace("menu_up", [] {
        return KeyPressed(keyUp) || PadPressed(platform::padDpadUp) ||
               StickRises(&XInputGamepad::sThumbRY) || StickRises(&XInputGamepad::sThumbLY);
    });
    actions.emplace("menu_down", [] {
        return KeyPressed(keyDown) || PadPressed(platform::padDpadDown) ||
               StickFalls(&XInputGamepad::sThumbRY) || StickFalls(&XInputGamepad::sThumbLY);
    });
    // Left is a negative X reading on either stick.
    actions.emplace("menu_left", [] {
        return KeyPressed(keyLeft) || PadPressed(platform::padDpadLeft) ||
               StickFalls(&XInputGamepad::sThumbRX) || StickFalls(&XInputGamepad::sThumbLX);
    });
    actions.emplace("menu_right", [] {
        return KeyPressed(keyRight) || PadPressed(platform::padDpadRight) ||
               StickRises(&XInputGamepad::sThumbRX) || StickRises(&XInputGamepad::sThumbLX);
    });
    actions.emplace("menu_confirm", [] {
        return KeyPressed(keySpace) || KeyPressed(keyReturn) || PadPressed(padA) ||
               PadPressed(padStart);
    });
    actions.emplace("menu_cancel", [] {
        return KeyPressed(keyEscape) || PadPressed(padB) || PadPressed(padBack);
    });
    actions.emplace("pause", [] { return KeyPressed(keyEscape) || PadPressed(padStart); });
    actions.emplace("jump", [] { return KeyPressed(keySpace) || PadPressed(padA); });
    // jump tests ButtonPressed and jump_hold ButtonHeld, so for Space or A at most one of them is
    // true in a frame.
    actions.emplace("jump_hold", [] { return KeyHeld(keySpace) || PadHeld(padA); });
    actions.emplace("attack_punch", [] { return KeyPressed(keyX) || PadPressed(padX); });
    actions.emplace("attack_punch_hold", [] { return KeyHeld(keyX) || PadHeld(padX); });
    actions.emplace("throw", [] { return KeyPressed(keyF) || PadPressed(padY); });
    actions.emplace("pickup_pressed", [] { return KeyPressed(keyS) || PadPressed(padB); });
    actions.emplace("pickup_hold", [] { return KeyHeld(keyS) || PadHeld(padB); });
    actions.emplace("move_left", [] {
        // Any negative x from GetLeftStick counts, with no threshold of its own here.
        return KeyHeld(keyLeft) || PadHeld(platform::padDpadLeft) || Pad().GetLeftStick().x < 0.0f;
    });
    actions.emplace("move_right", [] {
        return KeyHeld(keyRight) || PadHeld(platform::padDpadRight) ||
               Pad().GetLeftStick().x > 0.0f;
    });
    actions.emplace("evadeLeft",
                    [] { return KeyPressed(keyZ) || PadPressed(platform::padLeftShoulder); });
    actions.emplace("evadeRight",
                    [] { return KeyPressed(keyC) || PadPressed(platform::padRightShoulder); });
    // Registers Num1 to Num9; each lambda copies its digit, since the loop variable ends with the
    // loop.
    for (int digit = 1; digit <= 9; ++digit)
        actions.emplace("Num" + std::to_string(digit), [digit] { return NumpadWithShift(digit); });
    // Zoom reads mouseDown for the wheel slots rather than mouseState, and the arrow keys as held,
    // so it answers every frame they stay down; the same arrows also drive menu_up and menu_down.
    actions.emplace("zoom_in", [] { return KeyHeld(keyUp) || Input::mouseDown[wheelUp]; });
    actions.emplace("zoom_out", [] { return KeyHeld(keyDown) || Input::mouseDown[wheelDown]; });
    actions.emplace("debug_explode", [] { return KeyPressed(keyE); });
    actions.emplace("destroy_enemies_on_screen", [] { return KeyPressed(keyF4); });
    actions.emplace("damage_enemies_on_screen", [] { return KeyPressed(keyF3); });
    // Y also answers throw in the same frame.
    actions.emplace("debug_bullettime", [] { return PadPressed(padY); });
    actions.emplace("skip_menus", [] {
        return MousePressed(mouseLeft) || MousePressed(mouseRight) || KeyPressed(keyReturn) ||
               KeyPressed(keySpace) || KeyPressed(keyEscape) || PadPressed(padStart) ||
               PadPressed(padA);
    });
}

} // namespace Trel
