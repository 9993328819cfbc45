#pragma once

#include <array>
#include <cstdint>

namespace Trel::platform {

// One pad's controls in the XInput layout: stick Y points up, triggers run
// 0 to 255.
struct XInputGamepad {
    uint16_t wButtons = 0;
    uint8_t bLeftTrigger = 0;
    uint8_t bRightTrigger = 0;
    int16_t sThumbLX = 0;
    int16_t sThumbLY = 0;
    int16_t sThumbRX = 0;
    int16_t sThumbRY = 0;

    bool operator==(const XInputGamepad&) const = default;
};

// A pad reading; the packet number grows whenever the controls change.
struct XInputState {
    uint32_t dwPacketNumber = 0;
    XInputGamepad Gamepad;

    bool operator==(const XInputState&) const = default;
};

// XInput button masks.
enum PadButton : uint16_t {
    padDpadUp = 0x0001,
    padDpadDown = 0x0002,
    padDpadLeft = 0x0004,
    padDpadRight = 0x0008,
    padStart = 0x0010,
    padBack = 0x0020,
    padLeftThumb = 0x0040,
    padRightThumb = 0x0080,
    padLeftShoulder = 0x0100,
    padRightShoulder = 0x0200,
    padA = 0x1000,
    padB = 0x2000,
    padX = 0x4000,
    padY = 0x8000,
};

constexpr uint32_t padReadOk = 0;
// What a read of an empty pad slot answers (ERROR_DEVICE_NOT_CONNECTED).
constexpr uint32_t padNotConnected = 1167;
constexpr int padSlots = 4;

// Windows virtual-key codes run 0 to 222 here.
constexpr int virtualKeyCount = 223;

// The mouse as the window's messages leave it: left, right and middle button
// down, then a wheel notch up and down. A button reads as down while it is
// down or when it was pressed since the last read, and a notch lasts until
// the flags are read: a click or a notch between two polls is seen by
// exactly one poll.
constexpr int mouseFlagCount = 5;
using MouseFlags = std::array<bool, mouseFlagCount>;

// A point in the game window's client pixels.
struct ClientPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The raw devices as the input poll reads them.
class InputDevices {
  public:
    virtual ~InputDevices() = default;
    // Whether the key (a Windows virtual-key code, mouse buttons included) is
    // down now or was pressed since the last query of that key; the query
    // forgets the press, so a tap between two polls is seen exactly once.
    virtual bool QueryKey(int virtualKey) = 0;
    virtual MouseFlags Mouse() = 0;
    // The mouse cursor relative to the game window's client area.
    virtual ClientPoint Cursor() = 0;
    // Reads pad slot 0 to 3: padReadOk with the state, or padNotConnected
    // with the state left alone.
    virtual uint32_t ReadPad(uint32_t slot, XInputState& state) = 0;
};

// The devices the engine reads: SDL's unless a test swapped them.
InputDevices& Devices();
// Replaces the devices (null restores SDL's); returns the previous override.
InputDevices* SetDevices(InputDevices* devices);

} // namespace Trel::platform
