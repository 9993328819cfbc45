#pragma once

#include <mutex>

namespace Trel {

// Guards the device's texture table, and the game's texture and image maps,
// while texture workers run.
inline std::mutex resourceMutex;

} // namespace Trel
