#pragma once

#include "content/archetype.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace Trel {

// The game's content maps by name. Each map arrives with the loader that
// fills it and the record type it holds (textures, images, animations and
// materials come with their loaders).
struct GameResources {
    std::unordered_map<std::string, Archetype> archetypes;
};

// Guards the texture and image maps and the device's texture table while
// texture workers run.
extern std::mutex resourceMutex;

} // namespace Trel
