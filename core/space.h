#pragma once

#include "core/entity.h"
#include "core/handlet.h"

#include <deque>
#include <string>

namespace Trel {

// A named layer of the world.
class Space {
  public:
    explicit Space(std::string spaceName) : name(std::move(spaceName)) {}
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;
    // Destroys the entities still alive.
    ~Space();

    // A new entity with the next id, registered with the game by id; its
    // components are neither added nor initialised.
    Handlet<Entity> CreateEntity(const std::string& entityName);

    std::string name;
    int index = 0; // position in the game's list, and of its camera view
    bool destroyed = false;
    bool paused = false;
    // Every entity ever created in the space, in creation order; places never
    // move, so addresses stay valid.
    std::deque<Entity> entities;
};

} // namespace Trel
