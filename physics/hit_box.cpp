#include "physics/hit_box.h"

#include "core/transform.h"
#include "physics/vector_math.h"

#include <cmath>

namespace Trel {

PlacedHitBox PlaceHitBox(const HitBox& box, const Transform& transform) {
    const Vector2 scale = transform.scale;
    PlacedHitBox placed;
    placed.shape = box.shape;
    placed.centre = transform.translation + box.offset * scale;
    if (box.shape == HitBox::rectangle) {
        placed.half = {std::fabs(box.halfWidth * scale.x), std::fabs(box.halfHeight * scale.y)};
    } else {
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
    if (!IsFinite(a) || !IsFinite(b))
        return false;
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
