#pragma once

#include "core/animation.h"
#include "core/graphics_handle.h"
#include "core/image.h"
#include "core/material.h"
#include "core/resource_lock.h"

#include <string>
#include <unordered_map>
#include <vector>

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
    // Textures loaded under a name an earlier file had taken; written under
    // resourceMutex by the texture workers, released on the main thread.
    std::vector<GraphicsHandle> unkeptTextures;
    // The file each texture name was taken from: written by the workers,
    // kept until the image sheets have been read, which warn about a
    // texture name no file gave.
    std::unordered_map<std::string, std::string> textureFiles;
};

} // namespace Trel
