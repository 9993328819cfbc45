#pragma once

#include "platform/input_devices.h"

#include <array>
#include <optional>

namespace Trel::platform {

// Devices without hardware: tests set what the keys, cursor and pads read.
class FakeInputDevices final : public InputDevices {
  public:
    bool QueryKey(int virtualKey) override {
        const auto key = static_cast<size_t>(virtualKey);
        const bool answer = down[key] || tapped[key];
        tapped[key] = false;
        return answer;
    }

    MouseFlags Mouse() override {
        MouseFlags answer = mouse;
        for (size_t flag = 0; flag < answer.size(); ++flag)
            answer[flag] = answer[flag] || clicked[flag];
        clicked = {};
        return answer;
    }
    ClientPoint Cursor() override { return cursor; }

    uint32_t ReadPad(uint32_t slot, XInputState& state) override {
        if (!pads[slot])
            return padNotConnected;
        state = *pads[slot];
        return padReadOk;
    }

    // Puts the pad's controls in place as a new packet (a plugged-in pad
    // starts at packet 1).
    void SetPad(uint32_t slot, const XInputGamepad& controls) {
        auto& pad = pads[slot];
        const uint32_t packet = pad ? pad->dwPacketNumber + 1 : 1;
        pad = XInputState{packet, controls};
    }

    // Down at every query until released.
    std::array<bool, virtualKeyCount> down{};
    // Pressed and let go since the last query of the key.
    std::array<bool, virtualKeyCount> tapped{};
    MouseFlags mouse{};
    // Buttons pressed and let go since the last read.
    MouseFlags clicked{};
    ClientPoint cursor;
    // An empty slot reads as not connected.
    std::array<std::optional<XInputState>, padSlots> pads;
};

// Swaps the fake in for as long as it lives.
class ScopedFakeInputDevices {
  public:
    ScopedFakeInputDevices() : previous_(SetDevices(&devices)) {}
    ~ScopedFakeInputDevices() { SetDevices(previous_); }
    ScopedFakeInputDevices(const ScopedFakeInputDevices&) = delete;
    ScopedFakeInputDevices& operator=(const ScopedFakeInputDevices&) = delete;

    FakeInputDevices devices;

  private:
    InputDevices* previous_;
};

} // namespace Trel::platform
