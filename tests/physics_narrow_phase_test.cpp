/*
 * Checks the narrow phase directly. Placed builds a shape, places it once with PlaceShape into a
 * world shape, and keeps the ground flag that Collide may set. Meet hands the two colliders to
 * Collide in the given order and returns the manifold. The tests then read the manifold's hit,
 * penetration, normal, swapped flag and contacts, and each body's ground flag, for polygon pairs,
 * circles, mixed pairs, empty and non-finite shapes, and for the segment clipping used to build
 * contacts.
 */
#include "core/transform.h"
#include "physics/narrow_phase.h"
#include "physics/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Trel {
namespace {

// Corners run counter-clockwise from the bottom-left.
std::vector<Vector2> Box(float half) {
    return {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
}

// A shape placed in the world, with its body's ground flag.
struct Placed {
    Placed(std::unique_ptr<Shape> made, Vector2 at, Vector2 scale = {1, 1}, float rotation = 0)
        : shape(std::move(made)) {
        transform.translation = at;
        transform.scale = scale;
        transform.rotation = rotation;
        // The world shape is filled only here, so changing transform afterwards does not move what
        // the collider sees.
        PlaceShape(*shape, transform, world);
    }
    // The collider holds pointers into this Placed, so it is usable only while the object stays
    // where it is; Meet takes references and uses the colliders at once.
    Collider collider() { return {&world, &onGround}; }

    std::unique_ptr<Shape> shape;
    Transform transform;
    WorldShape world;
    bool onGround = false;
};

Placed PolygonAt(const std::vector<Vector2>& points, Vector2 at, Vector2 scale = {1, 1},
                 float rotation = 0) {
    auto polygon = std::make_unique<Polygon>();
    polygon->Set(points);
    return Placed(std::move(polygon), at, scale, rotation);
}

Placed CircleAt(float radius, Vector2 at, Vector2 scale = {1, 1}) {
    return Placed(std::make_unique<Circle>(radius), at, scale);
}

// The first argument is the manifold's first body unless Collide reports swapped; both ground
// flags may be set as a side effect.
Manifold Meet(Placed& a, Placed& b) {
    Manifold m;
    Collide(a.collider(), m, b.collider());
    return m;
}

#define EXPECT_VEC(v, ex, ey, tolerance)                                                           \
    do {                                                                                           \
        EXPECT_NEAR((v).x, ex, tolerance);                                                         \
        EXPECT_NEAR((v).y, ey, tolerance);                                                         \
    } while (0)

TEST(NarrowPhase, PolygonPairs) {
    {
        // Box a spans x from -0.5 to 0.5 and b from 0.4 to 1.4, so the overlap is 0.1, the normal
        // points from a to b, and the contacts lie on b's left face at x 0.4, y ±0.5.
        Placed a = PolygonAt(Box(0.5f), {0, 0}), b = PolygonAt(Box(0.5f), {0.9f, 0});
        const Manifold m = Meet(a, b);
        ASSERT_TRUE(m.hit);
        EXPECT_NEAR(m.penetration, 0.1f, 1e-6);
        EXPECT_VEC(m.normal, 1, 0, 0);
        EXPECT_FALSE(m.swapped) << "ties make the first body the reference";
        ASSERT_EQ(m.contactCount, 2);
        EXPECT_VEC(m.contacts[0], 0.4f, 0.5f, 1e-6);
        EXPECT_VEC(m.contacts[1], 0.4f, -0.5f, 1e-6);
        EXPECT_FALSE(a.onGround || b.onGround) << "upright edges are no ground";
    }
    {
        // At a distance of 1 the faces coincide: penetration 0 still counts as a hit.
        Placed a = PolygonAt(Box(0.5f), {0, 0}), b = PolygonAt(Box(0.5f), {1, 0});
        const Manifold m = Meet(a, b);
        EXPECT_TRUE(m.hit) << "touching is a hit";
        EXPECT_EQ(m.penetration, 0.0f);
        EXPECT_EQ(m.contactCount, 0) << "no point lies behind the face";
    }
    {
        // A gap of 0.01 is enough to miss.
        Placed a = PolygonAt(Box(0.5f), {0, 0}), b = PolygonAt(Box(0.5f), {1.01f, 0});
        EXPECT_FALSE(Meet(a, b).hit);
    }
    {
        Placed square = PolygonAt(Box(0.5f), {0.5f, 1.4f});
        // The square spans y 0.9 to 1.9 and the floor's top is y 1, so it sinks 0.1; the normal
        // points from the square down into the floor, and the contacts sit on the floor's top at
        // the square's x edges 1 and 0.
        Placed floor = PolygonAt({{-5, 0}, {5, 0}, {5, 1}, {-5, 1}}, {0, 0});
        const Manifold m = Meet(square, floor);
        ASSERT_TRUE(m.hit);
        EXPECT_NEAR(m.penetration, 0.1f, 1e-6);
        EXPECT_VEC(m.normal, 0, -1, 0);
        EXPECT_FALSE(m.swapped);
        ASSERT_EQ(m.contactCount, 2);
        EXPECT_VEC(m.contacts[0], 1, 1, 1e-6);
        EXPECT_VEC(m.contacts[1], 0, 1, 1e-6);
        EXPECT_TRUE(square.onGround);
        EXPECT_TRUE(floor.onGround);
    }
    {
        // A box on a slope stands on no ground.
        const std::vector<Vector2> wedge = {{-2, 0}, {2, 0}, {2, 1}};
        // Both ground flags stay false here because the contact face is tilted.
        Placed box = PolygonAt(Box(0.25f), {1, 0.7f}, {1, 1}, 0.24497867f);
        Placed slope = PolygonAt(wedge, {0, 0});
        ASSERT_TRUE(Meet(box, slope).hit);
        EXPECT_FALSE(box.onGround);
        EXPECT_FALSE(slope.onGround);
    }
}

TEST(NarrowPhase, EqualAlignedStacksKeepTwoContactsOnTheSharedEdge) {
    // Bases far from the origin and below it, and several x offsets, change how base + 0.99
    // rounds; each pair is also met in both orders.
    for (const float base : {1000.25f, 37.5f, 0.0f, -0.5f, -12.3f, -4096.75f}) {
        for (const float x : {0.0f, 3.3f, -250.1f}) {
            Placed top = PolygonAt(Box(0.5f), {x, base + 0.99f});
            Placed bottom = PolygonAt(Box(0.5f), {x, base});
            for (const bool topFirst : {true, false}) {
                const Manifold m = topFirst ? Meet(top, bottom) : Meet(bottom, top);
                ASSERT_TRUE(m.hit) << base << ", " << x;
                ASSERT_EQ(m.contactCount, 2) << base << ", " << x;
                for (int k = 0; k < 2; ++k) {
                    EXPECT_NEAR(std::fabs(m.contacts[k].x - x), 0.5f, 1e-3) << base << ", " << x;
                    // The boxes overlap by 0.01, so the contacts lie between base + 0.49 and base
                    // + 0.5; the 0.02 tolerance covers either box's face.
                    EXPECT_NEAR(m.contacts[k].y, base + 0.5f, 0.02f) << base << ", " << x;
                }
                // The two contacts must be the two different corners, not one corner twice.
                EXPECT_NE(m.contacts[0].x, m.contacts[1].x);
            }
        }
    }
}

TEST(NarrowPhase, ScaledPolygonsUseTheirPlacedEdges) {
    // A wedge stretched four times wide: its slope's true normal is not the
    // unstretched one turned.
    const std::vector<Vector2> wedge = {{-1, 0}, {1, 0}, {0, 1}};
    Placed ground = PolygonAt(wedge, {0, 0}, {4, 1});
    // Scaled by (4, 1) the wedge is (-4,0), (4,0), (0,1); its right slope runs along (-4, 1),
    // whose outward normal is (1, 4).
    const Vector2 slopeNormal = Normalized(Vector2{1, 4});
    // A small box sunk 0.01 into the right slope, turned to lie flat on it.
    const float angle = -std::atan2(1.0f, 4.0f);
    // The midpoint of the right slope, halfway between (4,0) and (0,1).
    const Vector2 surface{2, 0.5f};
    // Half the box's width along the normal, less 0.01, puts its bottom face 0.01 below the slope.
    const Vector2 centre = surface + slopeNormal * (0.1f - 0.01f);
    Placed box = PolygonAt(Box(0.1f), centre, {1, 1}, angle + 6.283186f);
    const Manifold m = Meet(box, ground);
    ASSERT_TRUE(m.hit);
    EXPECT_NEAR(m.penetration, 0.01f, 1e-4);
    // From the manifold's first body to its second.
    const float towards = m.swapped ? 1.0f : -1.0f;
    EXPECT_VEC(m.normal, towards * slopeNormal.x, towards * slopeNormal.y, 1e-4);
    EXPECT_EQ(m.contactCount, 2);

    // Mirrored: the same box flipped by a negative scale meets alike.
    Placed plain = PolygonAt(Box(0.5f), {0, 0}), other = PolygonAt(Box(0.5f), {0.9f, 0});
    // A scale of (-1, 1) reverses the box's winding; the meeting must come out the same as for the
    // plain box.
    Placed mirrored = PolygonAt(Box(0.5f), {0, 0}, {-1, 1});
    const Manifold straight = Meet(plain, other), flipped = Meet(mirrored, other);
    ASSERT_TRUE(flipped.hit);
    EXPECT_NEAR(flipped.penetration, straight.penetration, 1e-6);
    EXPECT_VEC(flipped.normal, straight.normal.x, straight.normal.y, 1e-6);
    EXPECT_EQ(flipped.contactCount, 2);
}

TEST(NarrowPhase, PolygonsWithoutVerticesMeetNothing) {
    // Empty polygons miss everything, in either order and against either shape kind.
    Placed a = PolygonAt({}, {0, 0}), b = PolygonAt({}, {0, 0});
    Placed box = PolygonAt(Box(0.5f), {0, 0});
    Placed circle = CircleAt(1, {0, 0});
    EXPECT_FALSE(Meet(a, b).hit);
    EXPECT_FALSE(Meet(a, box).hit);
    EXPECT_FALSE(Meet(box, a).hit);
    EXPECT_FALSE(Meet(a, circle).hit);
    EXPECT_FALSE(Meet(circle, a).hit);
}

// A shape a script broke (a place or scale that is not a number, or beyond
// the floats) overlaps nothing, whichever side of the pair it is on, however
// close the sound shape is.
TEST(NarrowPhase, ShapesThatAreNotFiniteMeetNothing) {
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* what;
        bool circle;
        Vector2 at;
        Vector2 scale;
    };
    const Case cases[] = {
        {"circle at NaN", true, {nan, 0}, {1, 1}},
        {"circle at infinity", true, {inf, 0}, {1, 1}},
        {"circle at minus infinity", true, {0, -inf}, {1, 1}},
        {"circle of NaN scale", true, {0, 0}, {nan, 1}},
        {"circle of infinite scale", true, {0, 0}, {inf, 1}},
        {"circle reaching past the floats", true, {3e38f, 0}, {1e38f, 1}},
        {"box at NaN", false, {0, nan}, {1, 1}},
        {"box of NaN scale", false, {0, 0}, {nan, 1}},
        {"box of infinite scale", false, {0, 0}, {1, inf}},
        {"box reaching past the floats", false, {3e38f, 0}, {1e38f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placed broken =
            c.circle ? CircleAt(0.5f, c.at, c.scale) : PolygonAt(Box(0.5f), c.at, c.scale);
        // Both sound shapes overlap the area around the origin, so only the broken shape's finite
        // flag can keep these pairs from hitting.
        EXPECT_FALSE(broken.world.finite);
        Placed circle = CircleAt(0.5f, {0, 0.25f});
        Placed box = PolygonAt(Box(0.5f), {0.25f, 0});
        for (Placed* sound : {&circle, &box}) {
            EXPECT_TRUE(sound->world.finite);
            EXPECT_FALSE(Meet(broken, *sound).hit);
            EXPECT_FALSE(Meet(*sound, broken).hit);
        }
    }
    // Huge but finite shapes still meet what they overlap.
    Placed huge = CircleAt(1, {0, 0}, {1e38f, 1});
    Placed inside = PolygonAt(Box(0.5f), {5, 5});
    EXPECT_TRUE(huge.world.finite);
    EXPECT_TRUE(Meet(huge, inside).hit);
}

TEST(NarrowPhase, Circles) {
    {
        // Concentric circles: the normal is zero, the penetration is the sum of the radii 1 + 0.5,
        // and the one contact is the shared centre.
        Placed a = CircleAt(1, {2, 3}), b = CircleAt(0.5f, {2, 3});
        const Manifold m = Meet(a, b);
        ASSERT_TRUE(m.hit);
        EXPECT_VEC(m.normal, 0, 0, 0);
        EXPECT_FLOAT_EQ(m.penetration, 1.5f);
        ASSERT_EQ(m.contactCount, 1);
        EXPECT_VEC(m.contacts[0], 2, 3, 0);
    }
    {
        // Centres 1.5 apart with radii 1 and 1 give penetration 0.5; the contact is a's surface
        // point (1, 0). At distance 2 they just touch, which still hits.
        Placed a = CircleAt(1, {0, 0}), b = CircleAt(1, {1.5f, 0});
        const Manifold m = Meet(a, b);
        ASSERT_TRUE(m.hit);
        EXPECT_VEC(m.normal, 1, 0, 0);
        EXPECT_FLOAT_EQ(m.penetration, 0.5f);
        EXPECT_VEC(m.contacts[0], 1, 0, 0);
        Placed touching = CircleAt(1, {2, 0});
        EXPECT_TRUE(Meet(a, touching).hit);
    }
    {
        // Only the x scale sizes a circle.
        Placed wide = CircleAt(1, {0, 0}, {2, 1}), tall = CircleAt(1, {0, 0}, {1, 2});
        Placed other = CircleAt(1, {2.5f, 0});
        EXPECT_TRUE(Meet(wide, other).hit);
        EXPECT_FALSE(Meet(tall, other).hit);
    }
    {
        Placed box = PolygonAt(Box(1), {0, 0});
        // The centre is inside the box, 0.5 from the face x = 1, its nearest face, so the normal
        // is (1, 0) and penetration is 0.5 + 0.25.
        Placed inside = CircleAt(0.25f, {0.5f, 0.1f});
        const Manifold m = Meet(box, inside);
        ASSERT_TRUE(m.hit);
        EXPECT_VEC(m.normal, 1, 0, 1e-6);
        EXPECT_FLOAT_EQ(m.penetration, 0.75f) << "more than the radius";
        EXPECT_FALSE(m.swapped);
    }
    {
        // Over a face, past a corner, and in the swapped order.
        Placed box = PolygonAt(Box(1), {0, 0});
        // The circle's bottom is at y 0.9 against the face at y 1, giving 0.1; the contact is its
        // centre dropped onto that face.
        Placed above = CircleAt(0.5f, {0.2f, 1.4f});
        Manifold m = Meet(box, above);
        ASSERT_TRUE(m.hit);
        EXPECT_VEC(m.normal, 0, 1, 1e-6);
        EXPECT_NEAR(m.penetration, 0.1f, 1e-6);
        EXPECT_VEC(m.contacts[0], 0.2f, 1, 1e-6);

        // Met the other way round, the polygon is still the first body and the normal still points
        // out of it.
        m = Meet(above, box);
        ASSERT_TRUE(m.hit);
        EXPECT_TRUE(m.swapped) << "the polygon is the manifold's first body";
        EXPECT_VEC(m.normal, 0, 1, 1e-6);

        // The centre is 0.3·√2 ≈ 0.42 from the corner (1, 1), inside the 0.5 radius, so the normal
        // runs along the diagonal.
        Placed corner = CircleAt(0.5f, {1.3f, 1.3f});
        m = Meet(box, corner);
        ASSERT_TRUE(m.hit);
        EXPECT_VEC(m.normal, std::sqrt(0.5f), std::sqrt(0.5f), 1e-6);
        EXPECT_VEC(m.contacts[0], 1, 1, 1e-6);
        // At (1.4, 1.4) the distance to the corner is ≈ 0.57, beyond the radius.
        Placed farCorner = CircleAt(0.5f, {1.4f, 1.4f});
        EXPECT_FALSE(Meet(box, farCorner).hit);
        EXPECT_FALSE(box.onGround || above.onGround) << "circles stand on no ground";
    }
}

TEST(NarrowPhase, ClipKeepsOnlyRealPoints) {
    // Two points, (0,0) and (2,0).
    const Segment both{{Vector2{0, 0}, Vector2{2, 0}}, 2};
    struct Case {
        const char* name;
        Segment in;
        float c;
        bool keepOnLine;
        int count;
        float lastX;
    };
    // The line x = c, keeping x < c.
    const Case cases[] = {
        {"crossing", both, 1, false, 2, 1},
        {"all kept", both, 3, false, 2, 2},
        {"none kept", both, -1, false, 0, 0},
        {"end on the line, dropped", both, 2, false, 1, 0},
        {"end on the line, kept", both, 2, true, 2, 2},
        {"one point inside", {{Vector2{0.5f, 0}, Vector2{}}, 1}, 1, false, 1, 0.5f},
        {"one point outside", {{Vector2{1.5f, 0}, Vector2{}}, 1}, 1, false, 0, 0},
        {"no points", {}, 1, true, 0, 0},
    };
    for (const Case& c : cases) {
        // The line has normal (1, 0) and offset c; points with x below c are kept, and x equal to
        // c only when keepOnLine is set. A crossing adds the point where the segment meets the
        // line, e.g. c = 1 keeps (0,0) and adds (1,0).
        const Segment out = ClipSegmentToLine(c.in, {1, 0}, c.c, c.keepOnLine);
        ASSERT_EQ(out.count, c.count) << c.name;
        if (c.count) {
            // Only the x of the last kept point is checked.
            EXPECT_FLOAT_EQ(out.points[static_cast<size_t>(c.count - 1)].x, c.lastX) << c.name;
        }
    }
}

} // namespace
} // namespace Trel
