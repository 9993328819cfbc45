/*
 * Places an entity's hit boxes in the world by its translation and scale, and tests placed boxes
 * for overlap, with a box that is not finite meeting nothing.
 */
#include "physics/hit_box.h"

#include "core/transform.h"
#include "physics/vector_math.h"

#include <cmath>

namespace Trel {

PlacedHitBox PlaceHitBox(const HitBox& box, const Transform& transform) {
    const Vector2 scale = transform.scale;
    PlacedHitBox placed;
    placed.shape = box.shape;
    // Sign and all: offset (2, 1) under scale (-1, 1) lands at translation + (-2, 1).
    placed.centre = transform.translation + box.offset * scale;
    if (box.shape == HitBox::rectangle) {
        placed.half = {std::fabs(box.halfWidth * scale.x), std::fabs(box.halfHeight * scale.y)};
    } else {
        // Only the x scale's size counts, so scale (2, 5) doubles the radius.
        const float radius = std::fabs(box.halfWidth * scale.x);
        placed.half = {radius, radius};
    }
    return placed;
}

bool IsFinite(const PlacedHitBox& box) {
    return IsFinite(box.centre) && IsFinite(box.half);
}

bool HitBoxesOverlap(const PlacedHitBox& a, const PlacedHitBox& b) {
    // An endless box would otherwise reach every other.
    return IsFinite(a) && IsFinite(b) && FiniteHitBoxesOverlap(a, b);
}

} // namespace Trel
