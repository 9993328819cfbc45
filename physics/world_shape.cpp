/*
 * PlaceShape puts a local Shape into the world with the entity's transform at one moment: a circle
 * by its translation and x scale, a polygon by mapping each vertex through the transform's matrix
 * and rebuilding its normals, per-normal extents and box. Widen enlarges every box slightly. The
 * flags `bounded` and `finite` tell the pairing step whether the box can be trusted and whether
 * the shape takes part at all.
 */
#include "physics/world_shape.h"

#include "core/transform.h"
#include "physics/vector_math.h"

#include <algorithm>
#include <cmath>

namespace Trel {

namespace {
// Entries 0 to 2 give x and entries 3 to 5 give y; entries 2 and 5 are the translation.
Vector2 Apply(const Matrix3& m, Vector2 p) {
    return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
}

// A little room around each box: the edge tests work in floats, and a pair a
// hair apart must still be handed to them.
void Widen(WorldShape& placed) {
    const float reach = std::max({std::fabs(placed.lower.x), std::fabs(placed.lower.y),
                                  std::fabs(placed.upper.x), std::fabs(placed.upper.y)});
    const float size = std::max(placed.upper.x - placed.lower.x, placed.upper.y - placed.lower.y);
    // The margin grows with distance from the origin and with the box's size: a unit circle at
    // (100, 0) has reach 101 and size 2, so the margin is 1e-4 × 104 = 0.0104.
    const float margin = 1e-4f * (1.0f + reach + size);
    placed.lower -= Vector2{margin, margin};
    placed.upper += Vector2{margin, margin};
}
} // namespace

void PlaceShape(const Shape& shape, Transform& transform, WorldShape& placed) {
    placed.type = shape.GetType();
    if (placed.type == ShapeType::Circle) {
        placed.count = 0;
        placed.centroid = transform.translation;
        placed.radius = static_cast<const Circle&>(shape).radius * transform.scale.x;
        placed.outward = 1.0f;
        // A negative x scale gives a negative radius, so the box is built from the radius's size.
        const float reach = std::fabs(placed.radius);
        placed.lower = placed.centroid - Vector2{reach, reach};
        placed.upper = placed.centroid + Vector2{reach, reach};
        placed.bounded = true;
        Widen(placed);
        placed.finite = std::isfinite(placed.radius) && IsFinite(placed.centroid) &&
                        IsFinite(placed.lower) && IsFinite(placed.upper);
        return;
    }

    const Polygon& polygon = static_cast<const Polygon&>(shape);
    const Matrix3& m = transform.GetMatrix();
    const uint32_t n = polygon.vertexCount;
    placed.count = n;
    placed.radius = 0.0f;
    placed.centroid = Apply(m, polygon.centroid);
    for (uint32_t i = 0; i < n; ++i)
        placed.vertices[i] = Apply(m, polygon.vertices[i]);
    // A mirroring transform turns the vertex order round.
    const float determinant = m[0] * m[4] - m[1] * m[3];
    // Mirrored, the placed vertices run clockwise and the (y, -x) normals point inwards;
    // multiplying them by -1 turns them out again.
    const float outward = determinant < 0.0f ? -1.0f : 1.0f;
    placed.outward = outward;
    for (uint32_t i = 0; i < n; ++i) {
        const Vector2 edge = placed.vertices[i + 1 < n ? i + 1 : 0] - placed.vertices[i];
        placed.normals[i] = Normalized(Vector2{edge.y, -edge.x}) * outward;
    }

    for (uint32_t i = 0; i < n; ++i)
        Project(placed, placed.normals[i], placed.extentMin[i], placed.extentMax[i]);

    placed.bounded = n >= 3 && polygon.IsConvexCounterClockwise() && determinant != 0.0f;
    placed.finite = false;
    // With no vertices the shape stays not finite, and its box is left as it was.
    if (n == 0)
        return;
    bool finite = IsFinite(placed.centroid);
    placed.lower = placed.upper = placed.vertices[0];
    for (uint32_t i = 0; i < n; ++i) {
        finite = finite && IsFinite(placed.vertices[i]) && IsFinite(placed.normals[i]);
        placed.lower = {std::min(placed.lower.x, placed.vertices[i].x),
                        std::min(placed.lower.y, placed.vertices[i].y)};
        placed.upper = {std::max(placed.upper.x, placed.vertices[i].x),
                        std::max(placed.upper.y, placed.vertices[i].y)};
    }
    Widen(placed);
    placed.finite = finite && IsFinite(placed.lower) && IsFinite(placed.upper);
}

} // namespace Trel
