/*
 * Turns shape definitions into what the simulation needs. Polygon::Set copies the points once and
 * derives the edge normals, centroid, winding and convexity from them. Each ComputeMass gives mass
 * and inertia for a density and the entity's scale at that moment, with the inverses filled in by
 * WithInverses.
 */
#include "physics/shape.h"

#include "physics/vector_math.h"

#include <algorithm>
#include <cmath>

namespace Trel {

namespace {
// A zero mass or inertia keeps a zero inverse instead of dividing by zero.
MassData WithInverses(float mass, float inertia) {
    return {mass, mass == 0.0f ? 0.0f : 1.0f / mass, inertia,
            inertia == 0.0f ? 0.0f : 1.0f / inertia};
}
} // namespace

MassData Circle::ComputeMass(float density, Vector2 scale) const {
    // A circle of radius 2 at x scale 3 and density 1: r is 6, the mass is 3.14 × 36 = 113.04, and
    // the inertia is that times 36.
    const float r = radius * scale.x;
    // The data is tuned to 3.14, not to π.
    const float mass = density * 3.14f * r * r;
    return WithInverses(mass, mass * r * r);
}

void Polygon::Set(const std::vector<Vector2>& points) {
    vertexCount = static_cast<uint32_t>(std::min<size_t>(points.size(), maxVertices));
    std::copy_n(points.begin(), vertexCount, vertices.begin());
    Vector2 sum;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vector2 edge = vertices[(i + 1) % vertexCount] - vertices[i];
        normals[i] = Normalized(Vector2{edge.y, -edge.x});
        sum = sum + vertices[i];
    }
    const float n = static_cast<float>(vertexCount);
    centroid = vertexCount ? Vector2{sum.x / n, sum.y / n} : Vector2{};

    // Convex and counter-clockwise: every corner turns left (or goes
    // straight on) and the turns add up to one whole turn, not two.
    float twiceArea = 0.0f;
    bool turnsLeft = true;
    double turned = 0.0;
    // A unit square listed (0,0), (1,0), (1,1), (0,1): the crosses sum to 2, each corner turns
    // π/2, and the four turns add to 2π, under the 3π that a list winding twice (4π) would pass.
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vector2 a = vertices[i];
        const Vector2 b = vertices[(i + 1) % vertexCount];
        const Vector2 c = vertices[(i + 2) % vertexCount];
        twiceArea += Cross(a, b);
        const float turn = Cross(b - a, c - b);
        turnsLeft = turnsLeft && turn >= 0.0f;
        turned += std::atan2(static_cast<double>(turn), static_cast<double>(Dot(b - a, c - b)));
    }
    clockwise = twiceArea < 0.0f;
    convexCounterClockwise = turnsLeft && twiceArea > 0.0f && turned < 3.0 * 3.141592653589793;
}

MassData Polygon::ComputeMass(float density, Vector2 scale) const {
    float area = 0.0f;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vector2 a = vertices[i] * scale;
        const Vector2 b = vertices[(i + 1) % vertexCount] * scale;
        area += std::fabs(Cross(a, b)) * 0.5f;
    }
    const float mass = density * area;
    return WithInverses(mass, 0.1f * mass);
}

} // namespace Trel
