#pragma once

#include "content/animation.h"
#include "content/archetype.h"
#include "content/image.h"
#include "content/material.h"
#include "graphics/graphics_handle.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace Trel {

// The game's content maps by name. Each map arrives with the loader that
// fills it and the record type it holds.
struct GameResources {
    std::unordered_map<std::string, GraphicsHandle> textures;
    std::unordered_map<std::string, Image> images;
    // Keyed by the name inside the file, not the file's name.
    std::unordered_map<std::string, Animation> animations;
    // Never emptied: the first definition of a name holds for the process.
    std::unordered_map<std::string, Material> materials;
    std::unordered_map<std::string, Archetype> archetypes;
};

// Guards the texture and image maps and the device's texture table while
// texture workers run.
extern std::mutex resourceMutex;

} // namespace Trel
