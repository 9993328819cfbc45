#pragma once

#include "core/vector2.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Trel {

enum class ShapeType : int32_t {
    Polygon = 0,
    Circle = 1,
};

// What a shape gives its body. An inverse is 0 where its value is exactly 0,
// so a massless body takes no impulse.
struct MassData {
    float mass = 0.0f;
    float invMass = 0.0f;
    float inertia = 0.0f;
    float invInertia = 0.0f;
};

// A body's geometry in its entity's local space. The entity's transform
// places it in the world at every use, so moving or scaling the entity needs
// no rebuild; the mass, by contrast, is taken once from the scale of that
// moment.
class Shape {
  public:
    virtual ~Shape() = default;

    ShapeType GetType() const { return type; }
    virtual MassData ComputeMass(float density, Vector2 scale) const = 0;

    Vector2 centroid;

  protected:
    explicit Shape(ShapeType shapeType) : type(shapeType) {}

  private:
    ShapeType type;
};

class Circle final : public Shape {
  public:
    explicit Circle(float circleRadius) : Shape(ShapeType::Circle), radius(circleRadius) {}

    // Only the x scale sizes a circle.
    MassData ComputeMass(float density, Vector2 scale) const override;

    // Unscaled: the world radius is this times the entity's x scale.
    float radius;
};

class Polygon final : public Shape {
  public:
    static constexpr uint32_t maxVertices = 32;

    Polygon() : Shape(ShapeType::Polygon) {}

    // Takes the first maxVertices points; the caller reports a longer list.
    // Edge i runs from vertex i to the next, the last closing on vertex 0; a
    // zero-length edge has the normal (0, 0). The centroid is the mean of the
    // vertices, (0, 0) without any.
    void Set(const std::vector<Vector2>& points);

    // The data is tuned to this rule: the area is the sum of the triangles
    // each edge forms with the local origin, and the inertia a tenth of the
    // mass.
    MassData ComputeMass(float density, Vector2 scale) const override;

    // Whether the vertices turn clockwise (negative signed area); such a
    // polygon's normals point inwards and it does not collide as it should.
    bool IsClockwise() const { return clockwise; }
    // Whether every corner turns left (straight ones allowed) and the area
    // is positive: the polygons whose edges alone can tell them apart.
    bool IsConvexCounterClockwise() const { return convexCounterClockwise; }

    uint32_t vertexCount = 0;
    std::array<Vector2, maxVertices> vertices{};
    // Unit outward normals of counter-clockwise lists, one per edge.
    std::array<Vector2, maxVertices> normals{};

  private:
    bool clockwise = false;
    bool convexCounterClockwise = false;
};

} // namespace Trel
