#pragma once

#include "platform/input_devices.h"

#include <SDL.h>
#include <array>
#include <bitset>
#include <cstdint>

namespace Trel::platform {

// The Windows virtual-key codes of a key by its position (a modifier gives
// its sided code and the generic one); 0 marks no code.
struct VirtualKeys {
    uint8_t first = 0;
    uint8_t second = 0;
};
VirtualKeys VirtualKeysOfScancode(SDL_Scancode scancode);
// The key code of an SDL mouse button (left 1, right 2, middle 4, X1 5, X2 6).
uint8_t VirtualKeyOfMouseButton(uint8_t button);

// SDL's axes in the XInput ranges: Y points up, triggers run 0 to 255.
int16_t XInputStickY(int16_t sdlY);
uint8_t XInputTrigger(int16_t sdlTrigger);

// A point in the window system's coordinates of a window, in its drawable
// pixels: they differ on a scaled display.
ClientPoint ToDrawablePixels(ClientPoint point, int windowWidth, int windowHeight,
                             int drawableWidth, int drawableHeight);

// Keyboard, mouse and game controllers from SDL's events.
class SdlInputDevices final : public InputDevices {
  public:
    SdlInputDevices() = default;
    ~SdlInputDevices() override;
    SdlInputDevices(const SdlInputDevices&) = delete;
    SdlInputDevices& operator=(const SdlInputDevices&) = delete;

    // Starts SDL's game controllers and takes the pads already plugged in;
    // without them (no subsystem, no pads) every slot reads as empty.
    void OpenPads();
    // Every event the window drains passes through here.
    void HandleEvent(const SDL_Event& event);

    bool QueryKey(int virtualKey) override;
    MouseFlags Mouse() override;
    ClientPoint Cursor() override;
    uint32_t ReadPad(uint32_t slot, XInputState& state) override;

  private:
    struct PadSlot {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        XInputState state;
    };

    // Each SDL event is one window message; the wheel's notch waits for the
    // next read.
    void UpdateMouseFlags(const SDL_Event& event);
    void SetKeyDown(VirtualKeys keys, bool down);
    void AttachPad(int deviceIndex);
    void DetachPad(SDL_JoystickID id);

    // A generic modifier code is down while either side is, so codes count
    // the positions holding them.
    std::array<uint8_t, virtualKeyCount> holders_{};
    std::array<bool, virtualKeyCount> latched_{};
    std::bitset<SDL_NUM_SCANCODES> scancodesDown_;
    std::bitset<8> mouseButtonsDown_;
    MouseFlags mouse_{};
    // The buttons pressed since the last read.
    MouseFlags clicked_{};
    ClientPoint cursor_{};
    std::array<PadSlot, padSlots> pads_{};
    bool padsOpen_ = false;
};

// The process's SDL devices, made (with their pads) on first use.
SdlInputDevices& SdlInput();

} // namespace Trel::platform
