#pragma once

#include "content/archetype.h"

#include <string>
#include <unordered_map>

namespace Trel {

// The game's content maps by name.
struct GameResources {
    std::unordered_map<std::string, Archetype> archetypes;
};

} // namespace Trel
