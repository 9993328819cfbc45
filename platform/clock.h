#pragma once

#include <cstdint>

namespace Trel::platform {

// A monotonic counter in the shape of the Windows performance counter.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

} // namespace Trel::platform
