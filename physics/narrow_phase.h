#pragma once

#include "core/vector2.h"
#include "physics/manifold.h"
#include "physics/vector_math.h"
#include "physics/world_shape.h"

#include <array>

namespace Trel {

// A placed shape and its body's ground flag, which the polygon edge searches
// set when the edge they pick is level.
struct Collider {
    const WorldShape* shape = nullptr;
    bool* onGround = nullptr;
};

// Up to two points; only the first `count` are real.
struct Segment {
    std::array<Vector2, 2> points{};
    int count = 0;
};

// Tests the pair (a first) and fills `m`; m.swapped says that m's body A is b.
// A hit whose penetration, normal or contacts are not all finite is no hit.
void Collide(Collider a, Manifold& m, Collider b);

void CollidePolygons(Collider a, Manifold& m, Collider b);
// The normal points from the polygon to the circle.
void CollidePolygonCircle(Collider polygon, Manifold& m, Collider circle);
void CollideCircles(Collider a, Manifold& m, Collider b);

// Keeps what lies on the negative side of the line n·p = c, with the crossing
// point where the segment crosses it. Points on the line itself are kept only
// when `keepOnLine` is set.
inline Segment ClipSegmentToLine(const Segment& in, Vector2 n, float c, bool keepOnLine) {
    Segment out;
    float distances[2];
    for (int k = 0; k < in.count; ++k) {
        distances[k] = Dot(n, in.points[k]) - c;
        if (distances[k] < 0.0f || (keepOnLine && distances[k] == 0.0f))
            out.points[out.count++] = in.points[k];
    }
    if (in.count == 2 && distances[0] * distances[1] < 0.0f) {
        const Vector2 p0 = in.points[0], p1 = in.points[1];
        out.points[out.count++] = p0 + (p1 - p0) * (distances[0] / (distances[0] - distances[1]));
    }
    return out;
}

} // namespace Trel
