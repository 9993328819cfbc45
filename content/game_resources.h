#pragma once

#include <mutex>

namespace Trel {

// The game's content maps by name. Each map arrives with the loader that
// fills it and the record type it holds (textures, images, animations,
// materials, archetypes).
struct GameResources {};

// Guards the texture and image maps and the device's texture table while
// texture workers run.
extern std::mutex resourceMutex;

} // namespace Trel
