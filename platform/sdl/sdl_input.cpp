/*
 * Turns SDL keyboard, mouse and game controller events into key codes, mouse flags and
 * XInput-shaped pad states, for a game that polls instead of handling events. HandleEvent must see
 * each event before a poll will reflect it: keys go through SetKeyDown, which counts how many
 * physical keys hold each code and latches presses, so that QueryKey still reports a tap that
 * began and ended between two polls. Mouse and Cursor read the mouse, and the pad slots are filled
 * and emptied as controllers come and go; ReadPad reads a pad's live controls. SdlInput hands out
 * the single instance and opens the pads on first use.
 */
#include "platform/sdl/sdl_input.h"

#include <algorithm>

namespace Trel::platform {

namespace {

// A single code; the second slot stays 0, which SetKeyDown skips.
VirtualKeys One(int code) {
    return {static_cast<uint8_t>(code), 0};
}
// A sided modifier carries both its own code and the shared one, so a query for either sees the
// press.
VirtualKeys SidedAndGeneric(int sided, int generic) {
    return {static_cast<uint8_t>(sided), static_cast<uint8_t>(generic)};
}

// Reads a controller's present state: each pressed button ORs its mask in, the triggers are scaled
// to 0 to 255, and the Y axes go through XInputStickY while X passes through.
XInputGamepad ReadControls(SDL_GameController* controller) {
    static constexpr std::pair<SDL_GameControllerButton, uint16_t> buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, padDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, padDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, padDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, padDpadRight},
        {SDL_CONTROLLER_BUTTON_START, padStart},
        {SDL_CONTROLLER_BUTTON_BACK, padBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, padLeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, padRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, padLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, padRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, padA},
        {SDL_CONTROLLER_BUTTON_B, padB},
        {SDL_CONTROLLER_BUTTON_X, padX},
        {SDL_CONTROLLER_BUTTON_Y, padY},
    };
    XInputGamepad controls;
    for (const auto& [button, mask] : buttons) {
        if (SDL_GameControllerGetButton(controller, button))
            controls.wButtons |= mask;
    }
    const auto axis = [controller](SDL_GameControllerAxis which) {
        return SDL_GameControllerGetAxis(controller, which);
    };
    controls.bLeftTrigger = XInputTrigger(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    controls.bRightTrigger = XInputTrigger(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    controls.sThumbLX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    controls.sThumbLY = XInputStickY(axis(SDL_CONTROLLER_AXIS_LEFTY));
    controls.sThumbRX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    controls.sThumbRY = XInputStickY(axis(SDL_CONTROLLER_AXIS_RIGHTY));
    return controls;
}

} // namespace

// Letters, digits 1 to 9, F1 to F12 and keypad 1 to 9 are contiguous runs of SDL scancodes, so
// each maps by offset: F3 is two past F1 and gives 112 + 2 = 114.
VirtualKeys VirtualKeysOfScancode(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return One('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return One('1' + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return One(112 + (scancode - SDL_SCANCODE_F1));
    // The keypad digits keep their codes whatever Num Lock says.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return One(97 + (scancode - SDL_SCANCODE_KP_1));
    // SDL_SCANCODE_0 follows SDL_SCANCODE_9 instead of coming before 1, so '0' needs a case of its
    // own.
    switch (scancode) {
    case SDL_SCANCODE_0:
        return One('0');
    case SDL_SCANCODE_KP_0:
        return One(96);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return One(13);
    case SDL_SCANCODE_ESCAPE:
        return One(27);
    case SDL_SCANCODE_SPACE:
        return One(32);
    case SDL_SCANCODE_BACKSPACE:
        return One(8);
    case SDL_SCANCODE_TAB:
        return One(9);
    case SDL_SCANCODE_LEFT:
        return One(37);
    case SDL_SCANCODE_UP:
        return One(38);
    case SDL_SCANCODE_RIGHT:
        return One(39);
    case SDL_SCANCODE_DOWN:
        return One(40);
    case SDL_SCANCODE_INSERT:
        return One(45);
    case SDL_SCANCODE_DELETE:
        return One(46);
    case SDL_SCANCODE_HOME:
        return One(36);
    case SDL_SCANCODE_END:
        return One(35);
    case SDL_SCANCODE_PAGEUP:
        return One(33);
    case SDL_SCANCODE_PAGEDOWN:
        return One(34);
    case SDL_SCANCODE_KP_PERIOD:
        return One(110);
    case SDL_SCANCODE_KP_MULTIPLY:
        return One(106);
    case SDL_SCANCODE_KP_MINUS:
        return One(109);
    case SDL_SCANCODE_KP_PLUS:
        return One(107);
    case SDL_SCANCODE_KP_DIVIDE:
        return One(111);
    case SDL_SCANCODE_GRAVE:
        return One(192);
    case SDL_SCANCODE_MINUS:
        return One(189);
    case SDL_SCANCODE_EQUALS:
        return One(187);
    case SDL_SCANCODE_LEFTBRACKET:
        return One(219);
    case SDL_SCANCODE_RIGHTBRACKET:
        return One(221);
    case SDL_SCANCODE_BACKSLASH:
        return One(220);
    case SDL_SCANCODE_SEMICOLON:
        return One(186);
    case SDL_SCANCODE_APOSTROPHE:
        return One(222);
    case SDL_SCANCODE_COMMA:
        return One(188);
    case SDL_SCANCODE_PERIOD:
        return One(190);
    case SDL_SCANCODE_SLASH:
        return One(191);
    case SDL_SCANCODE_CAPSLOCK:
        return One(20);
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return One(144);
    case SDL_SCANCODE_SCROLLLOCK:
        return One(145);
    case SDL_SCANCODE_PAUSE:
        return One(19);
    case SDL_SCANCODE_PRINTSCREEN:
        return One(44);
    case SDL_SCANCODE_LGUI:
        return One(91);
    case SDL_SCANCODE_RGUI:
        return One(92);
    case SDL_SCANCODE_APPLICATION:
        return One(93);
    case SDL_SCANCODE_LSHIFT:
        return SidedAndGeneric(160, 16);
    case SDL_SCANCODE_RSHIFT:
        return SidedAndGeneric(161, 16);
    case SDL_SCANCODE_LCTRL:
        return SidedAndGeneric(162, 17);
    case SDL_SCANCODE_RCTRL:
        return SidedAndGeneric(163, 17);
    case SDL_SCANCODE_LALT:
        return SidedAndGeneric(164, 18);
    case SDL_SCANCODE_RALT:
        return SidedAndGeneric(165, 18);
    // An unmapped key gives two zero codes, which SetKeyDown ignores.
    default:
        return {};
    }
}

// Returns 0 for any other button, so HandleEvent's SetKeyDown call does nothing for it.
uint8_t VirtualKeyOfMouseButton(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    case SDL_BUTTON_X1:
        return 5;
    case SDL_BUTTON_X2:
        return 6;
    default:
        return 0;
    }
}

// Negates the axis; -32768 would negate to 32768, which int16_t cannot hold, so the result is
// clamped to 32767, while 100 gives -100.
int16_t XInputStickY(int16_t sdlY) {
    return static_cast<int16_t>(std::min(-static_cast<int32_t>(sdlY), 32767));
}

// Negative readings count as released; the rest scale to 0 to 255 rounding to nearest: 32767 gives
// 8371968 / 32767 = 255, and 16384 gives 4194303 / 32767 = 128.
uint8_t XInputTrigger(int16_t sdlTrigger) {
    const int32_t pulled = std::max<int32_t>(sdlTrigger, 0);
    return static_cast<uint8_t>((pulled * 255 + 16383) / 32767);
}

// Closes every open controller, and quits the controller subsystem only if OpenPads started it.
SdlInputDevices::~SdlInputDevices() {
    for (PadSlot& pad : pads_) {
        if (pad.controller)
            SDL_GameControllerClose(pad.controller);
    }
    if (padsOpen_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Runs once per instance; every joystick present at the start that SDL takes as a controller gets
// a slot.
void SdlInputDevices::OpenPads() {
    if (padsOpen_)
        return;
    // No pads and no display are both normal: the slots just stay empty.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    padsOpen_ = true;
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
        AttachPad(device);
}

// A device already in a slot (same instance id) is skipped, and one is dropped when all slots are
// full; a new pad starts at packet number 1 with its current controls.
void SdlInputDevices::AttachPad(int deviceIndex) {
    if (!padsOpen_ || !SDL_IsGameController(deviceIndex))
        return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    const auto taken = [id](const PadSlot& pad) { return pad.controller && pad.id == id; };
    // Pads found at start-up are announced again by an added event.
    if (std::any_of(pads_.begin(), pads_.end(), taken))
        return;
    const auto free = std::find_if(pads_.begin(), pads_.end(),
                                   [](const PadSlot& pad) { return !pad.controller; });
    if (free == pads_.end())
        return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    free->controller = controller;
    free->id = id;
    free->state = XInputState{1, ReadControls(controller)};
}

// Here the event's which is the joystick instance id, not a device index, so the slot is matched
// by id and then reset to empty.
void SdlInputDevices::DetachPad(SDL_JoystickID id) {
    for (PadSlot& pad : pads_) {
        if (pad.controller && pad.id == id) {
            SDL_GameControllerClose(pad.controller);
            pad = PadSlot{};
        }
    }
}

// holders_ counts the physical keys holding each code: with both shifts down, releasing one leaves
// the shared code held. latched_ records any press until a query reads it. A release never drops a
// count below zero.
void SdlInputDevices::SetKeyDown(VirtualKeys keys, bool down) {
    for (const uint8_t key : {keys.first, keys.second}) {
        if (key == 0)
            continue;
        if (down) {
            ++holders_[key];
            latched_[key] = true;
        } else if (holders_[key] > 0) {
            --holders_[key];
        }
    }
}

// Flags 0 to 2 are left, right and middle; 3 and 4 are a wheel notch one way or the other.
void SdlInputDevices::UpdateMouseFlags(const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        // The other buttons have only a key code.
        const uint8_t button = event.button.button;
        if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT && button != SDL_BUTTON_MIDDLE)
            return;
        const size_t flag = button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : 2;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        mouse_[flag] = down;
        // A click can begin and end between two polls (a touchpad tap, a
        // synthetic click): the press must still reach one poll.
        if (down)
            clicked_[flag] = true;
    } else if (event.type == SDL_MOUSEWHEEL) {
        // A flipped wheel reports its y reversed, so the sign is put back before deciding which
        // way the notch went.
        int delta = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        // A sideways scroll is a message of its own kind, not a notch. A
        // later notch replaces an earlier one not yet read.
        if (delta != 0) {
            mouse_[3] = delta > 0;
            mouse_[4] = delta < 0;
        }
    }
}

// Runs the mouse flag update first, for every event, then the key, button and pad handling.
void SdlInputDevices::HandleEvent(const SDL_Event& event) {
    UpdateMouseFlags(event);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Scancode scancode = event.key.keysym.scancode;
        const bool down = event.type == SDL_KEYDOWN;
        // Key repeat sends further KEYDOWN events for a key already down; skipping them keeps
        // holders_ from counting one key twice, and out-of-range scancodes are ignored.
        if (scancode < 0 || scancode >= SDL_NUM_SCANCODES || scancodesDown_[scancode] == down)
            break;
        scancodesDown_[scancode] = down;
        SetKeyDown(VirtualKeysOfScancode(scancode), down);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const uint8_t button = event.button.button;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Same guard for buttons: a repeated state, or a button number past the array, changes
        // nothing.
        if (button >= mouseButtonsDown_.size() || mouseButtonsDown_[button] == down)
            break;
        mouseButtonsDown_[button] = down;
        SetKeyDown(One(VirtualKeyOfMouseButton(button)), down);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        AttachPad(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        DetachPad(event.cdevice.which);
        break;
    default:
        break;
    }
}

// True while any key holds the code, or if it was pressed since the last query of this code; the
// query clears that latch, so a tap is reported once.
bool SdlInputDevices::QueryKey(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= virtualKeyCount)
        return false;
    const auto key = static_cast<size_t>(virtualKey);
    const bool answer = holders_[key] > 0 || latched_[key];
    latched_[key] = false;
    return answer;
}

// A button reads as down if it is down now or was clicked since the last call; both click latches
// and wheel notches are cleared by this read.
MouseFlags SdlInputDevices::Mouse() {
    MouseFlags read = mouse_;
    for (size_t flag = 0; flag < read.size(); ++flag)
        read[flag] = read[flag] || clicked_[flag];
    clicked_ = {};
    // A notch is an instant: the poll that reads it ends it. Later events of
    // the same pump (a pad's axis, the cursor moving) must not.
    mouse_[3] = false;
    mouse_[4] = false;
    return read;
}

// The global cursor position minus the window's position gives a point in window units, which is
// then scaled to the drawable's pixels; with no focused window the raw global position is kept.
ClientPoint SdlInputDevices::Cursor() {
    // The devices outlive every window: with no video subsystem there is no
    // cursor to ask after (SDL would read its freed display), so the cursor
    // stays where it was last seen.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return cursor_;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    // Input is read only while the game window has the keyboard, so that is
    // the window the cursor is measured against.
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window)
        window = SDL_GetMouseFocus();
    if (!window) {
        cursor_ = {x, y};
        return cursor_;
    }
    int left = 0, top = 0, width = 0, height = 0, drawableWidth = 0, drawableHeight = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetWindowSize(window, &width, &height);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    cursor_ = ToDrawablePixels({x - left, y - top}, width, height, drawableWidth, drawableHeight);
    return cursor_;
}

// Scales each axis by drawable size over window size in 64-bit, so that value times size cannot
// overflow; a window 800 wide drawn at 1600 maps x = 100 to 200. A zero or negative window size
// returns the point unchanged, avoiding a division by zero.
ClientPoint ToDrawablePixels(ClientPoint point, int windowWidth, int windowHeight,
                             int drawableWidth, int drawableHeight) {
    if (windowWidth <= 0 || windowHeight <= 0)
        return point;
    const auto scale = [](int value, int to, int from) {
        return static_cast<int>(static_cast<int64_t>(value) * to / from);
    };
    return {scale(point.x, drawableWidth, windowWidth),
            scale(point.y, drawableHeight, windowHeight)};
}

// An empty or out-of-range slot gives padNotConnected and leaves state untouched; the packet
// number goes up only when the controls differ from the last read.
uint32_t SdlInputDevices::ReadPad(uint32_t slot, XInputState& state) {
    if (slot >= pads_.size() || !pads_[slot].controller)
        return padNotConnected;
    PadSlot& pad = pads_[slot];
    const XInputGamepad controls = ReadControls(pad.controller);
    if (!(controls == pad.state.Gamepad)) {
        pad.state.Gamepad = controls;
        ++pad.state.dwPacketNumber;
    }
    state = pad.state;
    return padReadOk;
}

// Function-local statics: the first call builds the devices and, through padsTried's initializer,
// opens the pads once; later calls only return them.
SdlInputDevices& SdlInput() {
    static SdlInputDevices devices;
    static const bool padsTried = (devices.OpenPads(), true);
    (void)padsTried;
    return devices;
}

} // namespace Trel::platform
