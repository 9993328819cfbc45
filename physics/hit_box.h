#pragma once

#include "core/vector2.h"
#include "physics/vector_math.h"

#include <cstdint>

namespace Trel {

class Transform;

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

// A hit box as the world sees it at one moment: its centre, and its half
// extents (a circle's radius in both), never negative.
struct PlacedHitBox {
    int32_t shape = HitBox::circle;
    Vector2 centre;
    Vector2 half;
};

// The offset follows the entity's scale, sign and all, so a mirrored entity
// mirrors its boxes; the size takes the scale's size only. A circle's radius
// follows the x scale.
PlacedHitBox PlaceHitBox(const HitBox& box, const Transform& transform);

// Whether the box's place and size are finite numbers.
bool IsFinite(const PlacedHitBox& box);

// Whether two placed boxes overlap; touching counts. A circle meets a
// rectangle as the square around it, so it hits past the rectangle's
// corners too. A box whose place or size is not finite meets nothing.
bool HitBoxesOverlap(const PlacedHitBox& a, const PlacedHitBox& b);

// The same for boxes known to be finite: inline, for the search that tests
// piles of them.
inline bool FiniteHitBoxesOverlap(const PlacedHitBox& a, const PlacedHitBox& b) {
    if (a.shape == HitBox::circle && b.shape == HitBox::circle) {
        const Vector2 between = b.centre - a.centre;
        const float reach = a.half.x + b.half.x;
        return Dot(between, between) <= reach * reach;
    }
    return b.centre.x - b.half.x <= a.centre.x + a.half.x &&
           a.centre.x - a.half.x <= b.centre.x + b.half.x &&
           b.centre.y - b.half.y <= a.centre.y + a.half.y &&
           a.centre.y - a.half.y <= b.centre.y + b.half.y;
}

} // namespace Trel
