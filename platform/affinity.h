#pragma once

#include <functional>

namespace Trel::platform {

// Pins the calling thread to the first processor it may run on. The mask it
// had before is remembered for SpawnUnpinned.
void PinToFirstProcessor();

// Linux threads inherit their creator's affinity, Windows threads do not:
// once a thread has pinned itself, runs `start` (which creates threads) with
// the process's mask from before that pin, so that the threads it starts are
// free, then gives the caller back the mask it had.
void SpawnUnpinned(const std::function<void()>& start);

} // namespace Trel::platform
