#pragma once

#include "core/vector2.h"
#include "input/input.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Trel {

class Entity;
class Space;

// Which entity each mouse entry points at, and what it does to the entity's
// click record.
class ClickResolver {
  public:
    // The tests of the space's entities, before the frame's clicks are
    // resolved: released states move on, a capture ends where its button
    // went up, and the entities under the cursor become candidates for the
    // entries not held down. Only the space "main" takes part.
    static void Update(Space& space);
    // Gives every entry's front-most candidate the frame's mouse states,
    // captures it on a press, and, while `dragging`, moves the entity the
    // left button captured with the cursor.
    static void Resolve(bool dragging);
    // Every run starts with nothing captured: ids start again at 0, so a
    // capture kept from an earlier run would name some new entity.
    static void ResetCaptures();

    // Where the entity can be pointed at: a rectangle centred on its
    // translation, as large as its scale, at its sprite's depth (1.0
    // without one).
    static bool Contains(const Entity& entity, Vector2 point);
    static float PickDepth(const Entity& entity);

    // (depth, entity id) of the entities under the cursor this frame.
    static std::array<std::vector<std::pair<float, int32_t>>, Input::mouseEntries> candidates;
    static std::array<bool, Input::mouseEntries> captured;
    // -1: no entity.
    static std::array<int32_t, Input::mouseEntries> capturedId;
    // The captured entity's translation minus the cursor's world point at
    // the last capture.
    static Vector2 dragOffset;
};

} // namespace Trel
