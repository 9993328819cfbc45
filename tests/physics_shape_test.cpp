/*
 * Checks the shape and body basics the collision code builds on. A table drives ComputeMass for
 * polygons and circles across scales and densities, including the inverse values. Further tests
 * cover what Polygon::Set derives (vertex cap, edge normals, centroid, winding and convexity) and
 * Normalized across the whole float range. The body tests run Integrate for one step with set
 * impulses, forces, gravity scales and spins.
 */
#include "core/transform.h"
#include "physics/body.h"
#include "physics/shape.h"
#include "physics/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Trel {
namespace {

// A unit square with the given lower-left corner, counter-clockwise.
std::vector<Vector2> Square(Vector2 corner) {
    return {
        corner, {corner.x + 1, corner.y}, {corner.x + 1, corner.y + 1}, {corner.x, corner.y + 1}};
}

TEST(PhysicsShape, MassTable) {
    struct Case {
        const char* name;
        std::vector<Vector2> points; // empty with a radius: a circle
        float radius;
        Vector2 scale;
        float density;
        float mass;
        float inertia;
    };
    // Polygon rows expect an inertia of a tenth of the mass. Circle rows scale the radius by x
    // only, with mass 3.14·r²·density and inertia mass·r², so scale (2, 1) gives r = 2: mass
    // 3.14·4 and inertia 3.14·16.
    const Case cases[] = {
        {"unit square", Square({-0.5f, -0.5f}), 0, {1, 1}, 1, 1, 0.1f},
        {"square touching the origin", Square({0, 0}), 0, {1, 1}, 1, 1, 0.1f},
        // Each edge's triangle with the origin counts whole.
        {"square off the origin", Square({1, 0}), 0, {1, 1}, 1, 2, 0.2f},
        {"scaled square", Square({-0.5f, -0.5f}), 0, {2, 3}, 1, 6, 0.6f},
        {"denser square", Square({-0.5f, -0.5f}), 0, {1, 1}, 2.5f, 2.5f, 0.25f},
        {"circle", {}, 1, {1, 1}, 1, 3.14f, 3.14f},
        {"circle scaled (2, 1)", {}, 1, {2, 1}, 1, 3.14f * 4, 3.14f * 16},
        {"circle scaled (1, 2)", {}, 1, {1, 2}, 1, 3.14f, 3.14f},
        {"density 0", Square({-0.5f, -0.5f}), 0, {1, 1}, 0, 0, 0},
        {"circle of density 0", {}, 2, {1, 1}, 0, 0, 0},
        {"no points", {}, 0, {1, 1}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Shape> shape;
        // A nonzero radius picks a circle; the "no points" row has radius 0, so it becomes an
        // empty polygon with zero mass.
        if (c.radius != 0) {
            shape = std::make_unique<Circle>(c.radius);
        } else {
            auto polygon = std::make_unique<Polygon>();
            polygon->Set(c.points);
            shape = std::move(polygon);
        }
        const MassData mass = shape->ComputeMass(c.density, c.scale);
        EXPECT_FLOAT_EQ(mass.mass, c.mass) << c.name;
        EXPECT_FLOAT_EQ(mass.inertia, c.inertia) << c.name;
        // A zero mass or inertia must give a zero inverse.
        EXPECT_FLOAT_EQ(mass.invMass, c.mass == 0 ? 0 : 1 / c.mass) << c.name;
        EXPECT_FLOAT_EQ(mass.invInertia, c.inertia == 0 ? 0 : 1 / c.inertia) << c.name;
    }
}

TEST(PhysicsShape, PolygonKeepsAtMostThirtyTwoPoints) {
    std::vector<Vector2> points;
    // 33 points on the unit circle; Set keeps only the first 32.
    for (int i = 0; i < 33; ++i) {
        const double a = 2 * 3.141592653589793 * i / 33;
        points.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
    }
    Polygon polygon;
    polygon.Set(points);
    ASSERT_EQ(polygon.vertexCount, 32u);
    // The kept 32 close on the first point again.
    const Vector2 closing{points[0].x - points[31].x, points[0].y - points[31].y};
    const float length = std::hypot(closing.x, closing.y);
    EXPECT_FLOAT_EQ(polygon.normals[31].x, closing.y / length);
    EXPECT_FLOAT_EQ(polygon.normals[31].y, -closing.x / length);
    // The 32 kept points still enclose most of the unit disc.
    EXPECT_GT(polygon.ComputeMass(1, {1, 1}).mass, 3.0f);
}

TEST(PhysicsShape, PolygonGeometry) {
    // With no points there are no vertices and the centroid stays at the origin.
    Polygon empty;
    empty.Set({});
    EXPECT_EQ(empty.vertexCount, 0u);
    EXPECT_EQ(empty.centroid.x, 0.0f);
    EXPECT_EQ(empty.centroid.y, 0.0f);

    Polygon square;
    square.Set(Square({1, 2}));
    EXPECT_FLOAT_EQ(square.centroid.x, 1.5f);
    EXPECT_FLOAT_EQ(square.centroid.y, 2.5f);
    const Vector2 outward[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(square.normals[i].x, outward[i].x) << i;
        EXPECT_FLOAT_EQ(square.normals[i].y, outward[i].y) << i;
    }
    EXPECT_FALSE(square.IsClockwise());
    EXPECT_TRUE(square.IsConvexCounterClockwise());

    Polygon repeated;
    // The first edge has zero length, so its normal comes out as the zero vector.
    repeated.Set({{0, 0}, {0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(repeated.normals[0].x, 0.0f);
    EXPECT_EQ(repeated.normals[0].y, 0.0f);

    Polygon clockwise;
    clockwise.Set({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_TRUE(clockwise.IsClockwise());
    EXPECT_FALSE(clockwise.IsConvexCounterClockwise());

    Polygon notched;
    // Counter-clockwise, but the vertex at (1, 1) points inward, so the polygon is not convex.
    notched.Set({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}});
    EXPECT_FALSE(notched.IsClockwise());
    EXPECT_FALSE(notched.IsConvexCounterClockwise());
}

// A direction is a unit vector whatever the size of the vector it comes
// from, within the finite floats; a polygon's normals follow.
TEST(PhysicsShape, DirectionsAreUnitVectorsAtEverySize) {
    struct Case {
        Vector2 from;
        Vector2 direction;
    };
    // The cases are chosen so the squared length overflows (3e19 squared, the largest float
    // squared) or underflows (3e-25 squared, 1e-45 squared).
    const float big = std::numeric_limits<float>::max();
    const Case cases[] = {
        {{3, 4}, {0.6f, 0.8f}},
        {{3e19f, -4e19f}, {0.6f, -0.8f}},
        {{big, big}, {0.70710678f, 0.70710678f}},
        {{-big, 0}, {-1, 0}},
        {{3e-25f, 4e-25f}, {0.6f, 0.8f}},
        {{1e-45f, 0}, {1, 0}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vector2 direction = Normalized(c.from);
        EXPECT_NEAR(direction.x, c.direction.x, 1e-6f) << c.from.x << " " << c.from.y;
        EXPECT_NEAR(direction.y, c.direction.y, 1e-6f) << c.from.x << " " << c.from.y;
    }
    // Squares of side 1e-25, 1e25 and 1e38 must still have exact axis normals.
    for (const float size : {1e-25f, 1e25f, 1e38f}) {
        Polygon square;
        square.Set({{0, 0}, {size, 0}, {size, size}, {0, size}});
        const Vector2 outward[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(square.normals[i].x, outward[i].x) << size << " " << i;
            EXPECT_FLOAT_EQ(square.normals[i].y, outward[i].y) << size << " " << i;
        }
    }
}

TEST(PhysicsBody, IntegrationOfOneStep) {
    struct Case {
        const char* name;
        float dt;
        Vector2 impulse;
        Vector2 force;
        float gravityScale;
        Vector2 velocity;    // after the step
        Vector2 translation; // after the step
    };
    // With dt 0.5 the gravity row expects a velocity change of -1.25 and a move of -0.625 = -1.25
    // · 0.5, i.e. the new velocity moves the body. The force row likewise gives velocity 4 · 0.5 =
    // 2 and a move of 2 · 0.5 = 1.
    const float dt = 0.5f;
    const Case cases[] = {
        {"gravity", dt, {}, {}, 1, {0, -1.25f}, {0, -0.625f}},
        {"double gravity", dt, {}, {}, 2, {0, -2.5f}, {0, -1.25f}},
        // An impulse is a velocity change, whatever the mass.
        {"impulse", dt, {2, 0}, {}, 0, {2, 0}, {1, 0}},
        {"force", dt, {}, {4, 0}, 0, {2, 0}, {1, 0}},
        // Time stands still, but a pending impulse still changes the velocity.
        {"time scale 0", 0, {3, 1}, {4, 4}, 1, {3, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        Body body;
        body.SetShape(std::make_unique<Circle>(5.0f), {1, 1});
        body.impulse = c.impulse;
        body.force = c.force;
        body.gravityScale = c.gravityScale;
        // Set beforehand so the test can see that Integrate clears it.
        body.onGround = true;
        Transform transform;
        Integrate(body, transform, c.dt);
        EXPECT_FLOAT_EQ(body.velocity.x, c.velocity.x) << c.name;
        EXPECT_FLOAT_EQ(body.velocity.y, c.velocity.y) << c.name;
        EXPECT_FLOAT_EQ(transform.translation.x, c.translation.x) << c.name;
        EXPECT_FLOAT_EQ(transform.translation.y, c.translation.y) << c.name;
        EXPECT_EQ(body.impulse.x, 0.0f) << c.name;
        // Integrate leaves force as it was set; only the impulse is used up.
        EXPECT_EQ(body.force.x, c.force.x) << c.name << ": the frame clears forces";
        EXPECT_FALSE(body.onGround) << c.name;
    }
}

TEST(PhysicsBody, RotationWrapsOncePerStep) {
    struct Case {
        float rotation;
        float angularVelocity;
        float after;
    };
    // Each expected value differs from rotation + angularVelocity by 6.283186: 6 + 1 = 7 gives
    // 0.716814, 0.5 - 1 gives 5.783186, and 20 gives 13.716814 because it is wrapped only once.
    const Case cases[] = {
        {6.0f, 1.0f, 0.716814f},
        {0.5f, -1.0f, 5.783186f},
        // More than a turn in one step stays outside.
        {0.0f, 20.0f, 13.716814f},
    };
    for (const Case& c : cases) {
        Body body;
        // Without gravity only the spin changes the transform.
        body.gravityScale = 0;
        body.angularVelocity = c.angularVelocity;
        Transform transform;
        transform.rotation = c.rotation;
        Integrate(body, transform, 1.0f);
        EXPECT_NEAR(transform.rotation, c.after, 1e-5) << c.rotation << " + " << c.angularVelocity;
    }
}

} // namespace
} // namespace Trel
