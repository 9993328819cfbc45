#pragma once

#include "core/vector2.h"
#include "physics/shape.h"
#include "physics/vector_math.h"

#include <array>
#include <cstdint>

namespace Trel {

class Transform;

// A shape placed in the world by its entity's transform at one moment. The
// collision step places every shape once; nothing moves while it tests.
struct WorldShape {
    ShapeType type = ShapeType::Polygon;
    uint32_t count = 0;
    std::array<Vector2, Polygon::maxVertices> vertices{};
    // The world polygon's outward edge normals, taken from the placed edges
    // so that any scale, mirrored ones included, keeps them outward.
    std::array<Vector2, Polygon::maxVertices> normals{};
    // The polygon's own extent along each of its normals: the least and the
    // greatest projection of its vertices, which every pair it meets tests.
    std::array<float, Polygon::maxVertices> extentMin{};
    std::array<float, Polygon::maxVertices> extentMax{};
    // -1 where the placement mirrors the polygon (the normals were turned
    // round to point outwards), 1 otherwise. Edge i's direction, divided by
    // its length, is then normal i turned back a quarter: the very floats a
    // division of the edge by its length would give.
    float outward = 1.0f;
    // The polygon's placed centroid, or the circle's centre.
    Vector2 centroid;
    // The circle's radius times the entity's x scale.
    float radius = 0.0f;
    // The box around the shape, for pairing; meaningful when `bounded`.
    Vector2 lower;
    Vector2 upper;
    // False when the shape may meet others beyond its box: a polygon that is
    // not convex and counter-clockwise, or flat in the world.
    bool bounded = false;
    // Every number placed, the box included, is finite, and a polygon has
    // vertices. A shape that is not meets nothing: its NaNs would make any
    // test say "hit".
    bool finite = false;
};

void PlaceShape(const Shape& shape, Transform& transform, WorldShape& placed);

// The least and the greatest projection of the polygon's vertices on `axis`;
// a polygon without vertices gives the bounds 1e6 and -1e6.
inline void Project(const WorldShape& shape, Vector2 axis, float& least, float& greatest) {
    least = 1000000.0f;
    greatest = -1000000.0f;
    for (uint32_t k = 0; k < shape.count; ++k) {
        const float p = Dot(axis, shape.vertices[k]);
        least = p < least ? p : least;
        greatest = p > greatest ? p : greatest;
    }
}

} // namespace Trel
