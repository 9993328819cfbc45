#pragma once

#include <functional>

namespace Trel::platform {

// Pins the calling thread to the first processor it may run on. The mask it
// had before is remembered for SpawnUnpinned.
void PinToFirstProcessor();

// Linux threads inherit their creator's affinity, Windows threads do not:
// runs `start` (which creates threads) with the calling thread's original mask
// so that the threads it starts are free, then pins the caller again.
void SpawnUnpinned(const std::function<void()>& start);

} // namespace Trel::platform
