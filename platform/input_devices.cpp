/*
 * Hands out the devices a test swapped in, else SDL's; SetDevices returns the replaced override so
 * a scope can restore it.
 */
#include "platform/input_devices.h"

#include "platform/sdl/sdl_input.h"

namespace Trel::platform {

namespace {
InputDevices* swappedIn = nullptr;
}

InputDevices& Devices() {
    if (swappedIn)
        return *swappedIn;
    return SdlInput();
}

InputDevices* SetDevices(InputDevices* devices) {
    InputDevices* previous = swappedIn;
    swappedIn = devices;
    return previous;
}

} // namespace Trel::platform
