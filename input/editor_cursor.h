#pragma once

#include "core/handlet.h"
#include "core/vector2.h"

#include <cstdint>
#include <string>

namespace Trel {

class Entity;
class Space;

// The developer's mouse tool: selects what the left button captures, prints
// the mouse's world point on a right click, pans the "main" camera with the
// middle button and makes entities at the mouse. Its update runs every
// frame; only the selection's display, debug drawing, the drag and the
// create tools wait for it to be active.
class EditorCursor {
  public:
    void Update();
    // A new entity at the mouse's world point in `space`, named after the
    // archetype and built from it (none when empty), initialised and
    // selected. Null when the entity's scripts destroyed it.
    Handlet<Entity> CreateEntityAtMouse(Space& space, const std::string& archetypeName);

    bool active = false;
    // The cursor's client pixel where the middle button went down.
    Vector2 panStart;
    // -1: none.
    int32_t selectedId = -1;

  private:
    // The selection's axes, outline and centre, while it lives.
    void QueueGizmos() const;
};

// The editor's terrain piece at the origin of `space`, initialised; its
// caller places and selects it.
Handlet<Entity> CreateTerrain(Space& space);

} // namespace Trel
