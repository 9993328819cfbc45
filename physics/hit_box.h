#pragma once

#include "core/vector2.h"

#include <cstdint>

namespace Trel {

// One hit area of an entity: an axis-aligned rectangle or a circle placed
// relative to the entity's translation in local units, so the entity's scale
// applies when it is placed and its rotation never does. Its manager holds
// it by value.
struct HitBox {
    enum Shape : int32_t { circle = 0, rectangle = 1 };

    // What the animation frame calls it: 1 body, 2 damage, 0 none.
    int32_t kind = 0;
    int32_t shape = circle;
    Vector2 offset;
    // A rectangle's half width, a circle's radius.
    float halfWidth = 0.0f;
    // A rectangle's half height; a circle has none.
    float halfHeight = 0.0f;
};

} // namespace Trel
