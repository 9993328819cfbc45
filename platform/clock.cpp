/*
 * Nanoseconds of the steady clock, so the frequency is always one billion ticks a second.
 */
#include "platform/clock.h"

#include <chrono>

namespace Trel::platform {

int64_t PerformanceCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t PerformanceFrequency() {
    return 1'000'000'000;
}

} // namespace Trel::platform
