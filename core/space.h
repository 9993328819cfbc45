#pragma once

#include <string>

namespace Trel {

// A named layer of the world.
class Space {
  public:
    explicit Space(std::string spaceName) : name(std::move(spaceName)) {}
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    std::string name;
    int index = 0; // position in the game's list, and of its camera view
    bool destroyed = false;
    bool paused = false;
};

} // namespace Trel
