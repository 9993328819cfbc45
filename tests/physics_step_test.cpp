/*
 * Checks the collision step that PhysicsScene drives: which pairs of bodies it records, resolves
 * and marks as grounded, that no contact spreads a value that is not finite, and that resting,
 * bouncing, sliding and momentum follow the expected laws. Two tests build the same random scene
 * twice and compare the step with a hand-written reference: one tests pairs in slot order under
 * the same group rules, the other applies impulses contact by contact in list order, and both must
 * agree exactly. The group rules live in the process-wide collisionTable, so each test that writes
 * it holds a CollisionTableGuard for its whole body.
 */
#include "physics/collision_table.h"
#include "physics/narrow_phase.h"
#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace Trel {
namespace {

// Leaves the process-wide group table as every other test expects it.
class CollisionTableGuard {
  public:
    // The destructor writes the saved copy back on every exit from the scope, including an ASSERT
    // that returns early.
    CollisionTableGuard() : saved_(collisionTable) {}
    ~CollisionTableGuard() { collisionTable = saved_; }

  private:
    // Declared with the table's own type, so the copy covers every entry whatever the table's
    // size.
    decltype(collisionTable) saved_;
};

// Keeps the list's order, so one equality checks both which ids were recorded and the order they
// came in.
std::vector<int32_t> ContactIds(const Body& body) {
    std::vector<int32_t> ids;
    for (const ContactRecord& record : body.stepContacts)
        ids.push_back(record.otherId);
    return ids;
}

// A body keeps each other entity once in its list, in the order first met,
// whatever the ids and however many steps record them before the list is
// read; once its reader has emptied the list, every id is new again.
TEST(BodyContacts, EachOtherEntityIsRecordedOnceInTheOrderMet) {
    Body body;
    std::vector<int32_t> expected;
    // Enough ids that the body's table of them grows several times, on a
    // new id and on one seen already.
    for (int32_t id = 0; id < 8; ++id)
        body.RecordContact(id * 7 - 100);
    // Because 7 and 300 share no factor, id * 7 % 300 takes each value in 0..299 once, giving 300
    // distinct ids from -100 to 199. For id below 8 it equals id * 7, so the eight ids recorded
    // above are exactly the first eight here (id 3 gives -79 both times).
    for (int32_t id = 0; id < 300; ++id)
        expected.push_back(id * 7 % 300 - 100);
    // Extreme ids go at the end; none of them falls in -100..199, so all 303 expected ids are
    // distinct.
    for (int32_t id : {INT32_MIN, INT32_MAX, 0x40000000})
        expected.push_back(id);
    // Each pass records every id again, so all 909 calls after the first 303 are repeats that must
    // be dropped.
    for (int step = 0; step < 3; ++step) {
        for (int32_t id : expected)
            body.RecordContact(id);
    }
    EXPECT_EQ(ContactIds(body), expected);

    // Read and emptied: the same ids are new again.
    body.stepContacts.clear();
    body.RecordContact(5);
    body.RecordContact(INT32_MIN);
    // A repeat after clearing is dropped again, so 5 appears once.
    body.RecordContact(5);
    EXPECT_EQ(ContactIds(body), (std::vector<int32_t>{5, INT32_MIN}));
}

TEST(CollisionStep, PairRules) {
    CollisionTableGuard guard;
    // recorded means each body lists the other's id; resolved means one manifold is kept and at
    // least one velocity changes.
    struct Case {
        const char* name;
        bool firstStatic, secondStatic, firstGhost;
        int32_t firstGroup, secondGroup;
        int32_t state; // written for (2, 5) through both entries
        bool leads;
        bool recorded, resolved;
    };
    // Only the (2, 5) entries change between cases. An unnamed state such as 7, a group paired
    // with itself and groups outside the table are all expected to resolve like Resolve.
    const Case cases[] = {
        {"plain pair", false, false, false, 0, 0, Resolve, true, true, true},
        {"static against dynamic", true, false, false, 0, 0, Resolve, true, true, true},
        {"two static bodies", true, true, false, 0, 0, Resolve, true, false, false},
        {"a ghost", false, false, true, 0, 0, Resolve, true, true, false},
        {"ignored groups", false, false, false, 2, 5, Ignore, true, false, false},
        {"ignored groups, other order", false, false, false, 5, 2, Ignore, true, false, false},
        {"a group with itself", false, false, false, 2, 2, Ignore, true, true, true},
        {"report only", false, false, false, 5, 2, ReportOnly, true, true, false},
        {"unknown state resolves", false, false, false, 2, 5, 7, true, true, true},
        {"group outside the table", false, false, false, 99, -3, Resolve, true, true, true},
        {"first body does not lead", false, false, false, 0, 0, Resolve, false, false, false},
    };
    for (const Case& c : cases) {
        // Both entries are written so that the rule holds whichever body comes first; the guard
        // restores them afterwards.
        collisionTable[2][5] = collisionTable[5][2] = c.state;
        PhysicsScene scene;
        // Half widths of 0.5 with centres 0.9 apart overlap by 0.1 along x; the scene numbers
        // entries 0 and 1 in the order they are added, which the expected ids rely on.
        PhysicsScene::Entry& a = scene.AddBox({0.5f, 0.5f}, {0, 0}, c.firstStatic);
        PhysicsScene::Entry& b = scene.AddBox({0.5f, 0.5f}, {0.9f, 0}, c.secondStatic);
        a.body.ghost = c.firstGhost;
        a.body.collisionGroup = c.firstGroup;
        b.body.collisionGroup = c.secondGroup;
        // a closes on b at 1 while b rests, so any resolved contact changes one of these two
        // velocities, which is what moved detects.
        a.body.velocity = {1, 0};
        // Only a leading body starts pairs with the slots after it; b comes after a, so when a
        // does not lead the pair is never tested.
        a.leads = c.leads;
        const std::vector<StepBody> slots = scene.Slots();
        scene.step.Run(slots);
        EXPECT_EQ(ContactIds(a.body), c.recorded ? std::vector<int32_t>{1} : std::vector<int32_t>{})
            << c.name;
        EXPECT_EQ(ContactIds(b.body), c.recorded ? std::vector<int32_t>{0} : std::vector<int32_t>{})
            << c.name;
        // Manifolds holds only the pairs kept for solving; a ghost or report-only pair is recorded
        // but adds none.
        EXPECT_EQ(scene.step.Manifolds().size(), c.resolved ? 1u : 0u) << c.name;
        const bool moved = a.body.velocity.x != 1.0f || b.body.velocity.x != 0.0f;
        EXPECT_EQ(moved, c.resolved) << c.name;
        // With a static first body, correction must push the dynamic second one further out in +x
        // and leave the static one where it is.
        if (c.resolved && c.firstStatic) {
            EXPECT_EQ(a.transform.translation.x, 0.0f) << c.name << ": only the dynamic one moves";
            EXPECT_GT(b.transform.translation.x, 0.9f) << c.name;
        }
    }
}

// The box's lower face at y 0 sits inside the floor, whose top is at 0.5, so it overlaps by 0.5.
// One Run lifts the box by 0.2 and does not clear the whole overlap, and the static floor stays
// put.
TEST(CollisionStep, CorrectionMovesTheDynamicBodyAwayFromTheStaticOne) {
    PhysicsScene scene;
    PhysicsScene::Entry& floor = scene.AddBox({5, 0.5f}, {0, 0}, true);
    // Density 1 and a unit box: inverse mass 1.
    PhysicsScene::Entry& box = scene.AddBox({0.5f, 0.5f}, {0, 0.5f});
    scene.step.Run(scene.Slots());
    EXPECT_EQ(floor.transform.translation.y, 0.0f);
    EXPECT_NEAR(box.transform.translation.y, 0.7f, 1e-6);
    // A touching pair marks both bodies as grounded.
    EXPECT_TRUE(box.body.onGround);
    EXPECT_TRUE(floor.body.onGround);
}

// The box's lower face at -0.05 sits 0.05 inside the floor's top at 0.
TEST(CollisionStep, CheckpointKeepsTheFirstBodyOffTheGround) {
    for (const bool onFirst : {true, false}) {
        PhysicsScene scene;
        PhysicsScene::Entry& box = scene.AddBox({0.5f, 0.5f}, {0, 0.45f});
        PhysicsScene::Entry& floor = scene.AddBox({5, 0.5f}, {0, -0.5f}, true);
        (onFirst ? box : floor).checkpoint = true;
        box.body.onGround = true; // as an earlier pair of the step might have left it
        // Detect alone resolves nothing, so only the ground flags are checked.
        scene.step.Detect(scene.Slots());
        EXPECT_FALSE(box.body.onGround) << onFirst;
        EXPECT_TRUE(floor.body.onGround) << onFirst << ": the second body keeps its flag";
    }
}

// The three shapes overlap one another, and b is made static, so both dynamic-with-static and
// dynamic-with-dynamic pairs have no mass on either side.
TEST(CollisionStep, MasslessPairsStayFinite) {
    PhysicsScene scene;
    PhysicsScene::Entry& a = scene.AddBox({0.5f, 0.5f}, {0, 0});
    PhysicsScene::Entry& b = scene.AddBox({0.5f, 0.5f}, {0.5f, 0.2f});
    PhysicsScene::Entry& c = scene.AddCircle(0.5f, {0, 0.3f});
    for (PhysicsScene::Entry* e : {&a, &b, &c}) {
        e->body.density = 0;
        // Mass data is recomputed from density 0 so that the stored mass agrees with the new
        // density.
        e->body.massData = e->body.shape->ComputeMass(0, {1, 1});
    }
    b.body.isStatic = true;
    for (int i = 0; i < 100; ++i)
        scene.Step();
    for (const PhysicsScene::Entry& e : scene.entries) {
        EXPECT_TRUE(IsFinite(e.transform.translation)) << e.id;
        EXPECT_TRUE(IsFinite(e.body.velocity)) << e.id;
        EXPECT_TRUE(std::isfinite(e.body.angularVelocity)) << e.id;
    }
}

// One body a script broke, among boxes and circles resting on a floor and
// others far away: whatever its place, scale or speed, no other body is
// carried to a place or motion that is not finite, and a broken shape is
// reported touching nobody.
TEST(CollisionStep, OneBrokenBodyCorruptsNoOther) {
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* what;
        bool circle;
        Vector2 at;
        Vector2 scale;
        Vector2 velocity;
        bool meets; // it is finite, and may still touch others
    };
    // Cases with a NaN or infinite place or scale must never appear in another body's contacts;
    // finite extremes, including zero and negative scales, may still touch.
    const Case cases[] = {
        {"circle at NaN", true, {nan, 1}, {1, 1}, {}, false},
        {"circle at infinity", true, {inf, 1}, {1, 1}, {}, false},
        {"circle of NaN x scale", true, {0, 1}, {nan, 1}, {}, false},
        {"circle of infinite scale", true, {0, 1}, {inf, 1}, {}, false},
        {"circle of scale -infinity", true, {0, 1}, {-inf, 1}, {}, false},
        {"circle of scale 1e38", true, {0, 1}, {1e38f, 1}, {}, true},
        {"circle of scale 1e-38", true, {0, 1}, {1e-38f, 1}, {}, true},
        {"circle of scale -0", true, {0, 1}, {-0.0f, 1}, {}, true},
        {"circle of negative scale", true, {0, 1}, {-2, 1}, {}, true},
        {"circle moving at 1e38", true, {0, 1}, {1, 1}, {1e38f, -1e38f}, true},
        {"box at NaN", false, {0, nan}, {1, 1}, {}, false},
        {"box of infinite scale", false, {0, 1}, {1, inf}, {}, false},
        {"box of scale 1e38", false, {0, 1}, {1e38f, 1e38f}, {}, true},
        {"box moving at -1e38", false, {0, 1}, {1, 1}, {-1e38f, 1e38f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene scene;
        scene.AddBox({20, 0.5f}, {0, -0.5f}, true);
        // x takes seven values from -6 to 6, so fourteen bodies share the floor; two more sit
        // alone at x 100.
        for (float x = -6; x <= 6; x += 2) {
            scene.AddBox({0.5f, 0.5f}, {x, 0.5f});
            scene.AddCircle(0.5f, {x + 1, 0.5f});
        }
        scene.AddBox({0.5f, 0.5f}, {100, 0.5f});
        scene.AddCircle(0.5f, {100, 2});
        PhysicsScene::Entry& broken =
            c.circle ? scene.AddCircle(0.5f, c.at, c.scale) : scene.AddBox({0.5f, 0.5f}, c.at);
        if (!c.circle) {
            broken.transform.scale = c.scale;
            broken.body.SetShape(std::move(broken.body.shape), c.scale);
        }
        broken.body.velocity = c.velocity;
        bool touched = false;
        for (int i = 0; i < 60; ++i) {
            scene.Step();
            for (const PhysicsScene::Entry& e : scene.entries) {
                // The broken body's own state may be anything; only the others are checked.
                if (&e == &broken)
                    continue;
                // ASSERT stops at the first bad step, so the report names where the corruption
                // began.
                ASSERT_TRUE(IsFinite(e.transform.translation)) << e.id << " step " << i;
                ASSERT_TRUE(IsFinite(e.body.velocity)) << e.id << " step " << i;
                ASSERT_TRUE(std::isfinite(e.body.angularVelocity)) << e.id << " step " << i;
                // touched records whether any other body ever listed the broken one during the 60
                // steps.
                for (const int32_t id : ContactIds(e.body))
                    touched = touched || id == broken.id;
            }
        }
        if (!c.meets) {
            EXPECT_FALSE(touched);
        }
    }
}

// Sound shapes that touch while moving near the floats' limit: the push
// that would overflow is not given, and neither body leaves the floats.
TEST(CollisionStep, AContactNeverMakesAMotionThatIsNotFinite) {
    struct Case {
        const char* what;
        Vector2 velocity;
        float scale;
    };
    const Case cases[] = {
        {"head on at 3e38", {3e38f, 0}, 1},
        {"crossing at 3e38", {3e38f, -3e38f}, 1},
        {"huge shapes", {1, 0}, 1e37f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene scene;
        // The scaled circle and the box overlap, and they close on each other at twice the given
        // velocity.
        PhysicsScene::Entry& a = scene.AddCircle(0.5f, {0, 0}, {c.scale, 1});
        PhysicsScene::Entry& b = scene.AddBox({0.5f, 0.5f}, {0.9f, 0.1f});
        a.body.velocity = c.velocity;
        b.body.velocity = -c.velocity;
        // Spin this large adds lever terms of the same size to the relative velocity at the
        // contact.
        b.body.angularVelocity = 3e38f;
        scene.step.Run(scene.Slots());
        for (const PhysicsScene::Entry* e : {&a, &b}) {
            EXPECT_TRUE(IsFinite(e->transform.translation)) << e->id;
            EXPECT_TRUE(IsFinite(e->body.velocity)) << e->id;
            EXPECT_TRUE(std::isfinite(e->body.angularVelocity)) << e->id;
        }
    }
}

TEST(CollisionStep, ABoxRestsOnTheFloor) {
    // The same rest must hold at the origin and well away from it.
    for (const float x : {0.0f, 40.25f}) {
        PhysicsScene scene;
        scene.AddBox({20, 0.5f}, {x, -0.5f}, true);
        PhysicsScene::Entry& box = scene.AddBox({0.5f, 0.5f}, {x, 0.5f});
        for (int i = 0; i < 600; ++i) {
            scene.Step();
            // The check runs every step over 600 steps, so a box that sinks or bounces even
            // briefly fails.
            ASSERT_NEAR(box.transform.translation.y, 0.5f, 2e-3) << "step " << i;
        }
    }
}

// A density of 0 (a material file without "density") gives no mass: no
// contact can push the body, so it falls through a static floor.
TEST(CollisionStep, ABodyOfNoMassFallsThroughAStaticFloor) {
    PhysicsScene scene;
    scene.AddBox({20, 0.5f}, {0, -0.5f}, true);
    PhysicsScene::Entry& box = scene.AddBox({0.5f, 0.5f}, {0, 0.5f});
    box.body.density = 0;
    box.body.massData = box.body.shape->ComputeMass(0, {1, 1});
    for (int i = 0; i < 120; ++i)
        scene.Step();
    // The floor spans -1 to 0, so a centre below -1 means the box has passed right through it.
    EXPECT_LT(box.transform.translation.y, -1.0f);
}

TEST(CollisionStep, ABouncingCircleLosesTheSquareOfItsRestitution) {
    for (const float e : {0.3f, 0.6f, 0.8f}) {
        PhysicsScene scene;
        PhysicsScene::Entry& floor = scene.AddBox({10, 0.5f}, {0, -0.5f}, true);
        // The ball's lowest point starts 4.0 above the floor's top at 0, which is the drop.
        PhysicsScene::Entry& ball = scene.AddCircle(0.25f, {0, 4.25f});
        floor.body.restitution = 1;
        ball.body.restitution = e;
        const float drop = 4.0f;
        float apex = 0;
        bool bounced = false;
        for (int i = 0; i < 1200; ++i) {
            scene.Step();
            // height is measured from the ball's lowest point to the floor's top.
            const float height = ball.transform.translation.y - 0.25f;
            // Rising velocity marks the first bounce; from then on the highest point is kept until
            // the ball starts down again, which gives the first apex.
            if (ball.body.velocity.y > 0)
                bounced = true;
            if (bounced) {
                apex = std::max(apex, height);
                if (ball.body.velocity.y < 0)
                    break;
            }
        }
        ASSERT_TRUE(bounced) << e;
        // Height goes as speed squared, so a speed ratio of e returns e² of the drop: for e = 0.6,
        // about 1.44 of 4, within ±0.144.
        EXPECT_NEAR(apex / drop, e * e, 0.1f * e * e) << e;
    }
}

// A box pushed along a static floor, with no bounce so that it stays on it
// and its rotation locked so that the pull at its lower edge does not tip it.
// Friction acts only when both sides have some, with the mean of the two: the
// push each step is bounded by that mean times the push that holds the box
// up against gravity, so a sliding box slows by mean × gravity until it
// stops, v² / (2 × mean × gravity) from where it started.
TEST(CollisionStep, FrictionStopsASlidingBoxUnlessEitherSideHasNone) {
    struct Case {
        float floorFriction, boxFriction;
    };
    // The last two cases give one side no friction.
    const Case cases[] = {{0.4f, 0.4f}, {0.8f, 0.2f}, {0.1f, 0.5f}, {0.0f, 0.8f}, {0.8f, 0.0f}};
    const float speed = 2.0f;
    for (const Case& c : cases) {
        const std::string name =
            "floor " + std::to_string(c.floorFriction) + ", box " + std::to_string(c.boxFriction);
        PhysicsScene scene;
        PhysicsScene::Entry& floor = scene.AddBox({20, 0.5f}, {0, -0.5f}, true);
        PhysicsScene::Entry& box = scene.AddBox({0.5f, 0.5f}, {-15, 0.5f});
        floor.body.friction = c.floorFriction;
        box.body.friction = c.boxFriction;
        floor.body.restitution = box.body.restitution = 0;
        box.body.rotationLocked = true;
        box.body.velocity = {speed, 0};
        const float seconds = 5;
        // The quotient is truncated, so the run lasts at most five seconds.
        const int steps = static_cast<int>(seconds / fixedStep);
        int stoppedAt = -1;
        for (int i = 0; i < steps; ++i) {
            scene.Step();
            // i + 1 turns the index into the number of steps taken when the box first falls below
            // 1e-3 speed.
            if (stoppedAt < 0 && std::fabs(box.body.velocity.x) < 1e-3f)
                stoppedAt = i + 1;
        }
        // Distance from the start at -15. The floor spans -20 to 20, so even the 10 covered
        // without friction keeps the box on it.
        const float travelled = box.transform.translation.x + 15;
        EXPECT_NEAR(box.transform.translation.y, 0.5f, 0.01f) << name << ": still on the floor";
        if (c.floorFriction == 0 || c.boxFriction == 0) {
            EXPECT_EQ(stoppedAt, -1) << name;
            // With no friction the box keeps speed 2 for the whole run and covers speed × seconds
            // = 10.
            EXPECT_NEAR(box.body.velocity.x, speed, 1e-3f) << name;
            EXPECT_NEAR(travelled, speed * seconds, 0.05f) << name;
            continue;
        }
        // For floor 0.8 and box 0.2 the mean is 0.5, so at speed 2 the box should stop after 2 /
        // (0.5 × gravity) seconds and cover 4 / (2 × 0.5 × gravity).
        const float slowing = (c.floorFriction + c.boxFriction) * 0.5f * gravity;
        ASSERT_GT(stoppedAt, 0) << name << ": still sliding at " << box.body.velocity.x;
        EXPECT_NEAR(static_cast<float>(stoppedAt) * fixedStep, speed / slowing,
                    0.05f * speed / slowing)
            << name;
        EXPECT_NEAR(travelled, speed * speed / (2 * slowing), 0.05f * speed * speed / (2 * slowing))
            << name;
        EXPECT_NEAR(box.body.velocity.x, 0.0f, 1e-3f) << name << ": and stays at rest";
    }
}

TEST(CollisionStep, HeadOnCirclesKeepTheirMomentum) {
    PhysicsScene scene;
    PhysicsScene::Entry& a = scene.AddCircle(0.5f, {0, 0});
    // Radii 0.5 and 1 with centres 1.45 apart overlap by 0.05, all along the x axis.
    PhysicsScene::Entry& b = scene.AddCircle(1.0f, {1.45f, 0});
    a.body.velocity = {3, 0};
    b.body.velocity = {-1, 0};
    auto momentum = [&] {
        return a.body.massData.mass * a.body.velocity.x + b.body.massData.mass * b.body.velocity.x;
    };
    const float before = momentum();
    scene.step.Run(scene.Slots());
    EXPECT_LT(a.body.velocity.x, 3.0f);
    // The tolerance is relative to the momentum before, so the check holds whatever the two masses
    // are.
    EXPECT_NEAR(momentum(), before, 1e-4f * std::fabs(before));
    // The normal lies along x, so no impulse may leave any y velocity.
    EXPECT_EQ(a.body.velocity.y, 0.0f);
}

// The bodies, shapes and flags of a random scene, tested both through the
// step and pair by pair in slot order: the same contacts, manifolds and
// ground flags must come out.
TEST(CollisionStep, PairingFindsWhatTestingAllPairsFinds) {
    CollisionTableGuard guard;
    // Random groups run from 0 to 3, so these rules apply to some of the pairs drawn.
    collisionTable[1][2] = collisionTable[2][1] = Ignore;
    collisionTable[3][3] = ReportOnly;
    std::mt19937 random(1234);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    for (int round = 0; round < 40; ++round) {
        PhysicsScene scenes[2];
        // count grows from 20 to 215 over the rounds, so slot 3 always exists.
        const int count = 20 + round * 5;
        const float spread = uniform(2, 30);
        for (int k = 0; k < count; ++k) {
            // A few shapes in a second cluster far beyond the pairing grid's
            // reach, where they all share its edge cells.
            const float far = chance(0.1f) ? 1e6f : 0.0f;
            const Vector2 at{far + uniform(-spread, spread), far + uniform(-spread, spread)};
            // A scale can be negative or near zero, which mirrors or flattens the shape.
            const Vector2 scale =
                chance(0.2f) ? Vector2{uniform(-3, 3), uniform(-3, 3)} : Vector2{1, 1};
            const float kind = uniform(0, 1);
            std::vector<Vector2> points;
            if (kind < 0.5f) {
                points = PhysicsScene::Box({uniform(0.1f, 2), uniform(0.1f, 2)});
            } else if (kind < 0.7f) {
                // uniform(0, 6) truncates to 0..5, so the polygon has 3 to 8 vertices, spaced at
                // equal angles counterclockwise with a separate radius per axis.
                const int n = 3 + static_cast<int>(uniform(0, 6));
                for (int v = 0; v < n; ++v) {
                    const float a = 6.2831853f * static_cast<float>(v) / static_cast<float>(n);
                    points.push_back(
                        {std::cos(a) * uniform(0.3f, 1.5f), std::sin(a) * uniform(0.3f, 1.5f)});
                }
            } else if (kind < 0.75f) {
                // Whatever a level file may hold: clockwise, flat or empty.
                const int n = static_cast<int>(uniform(0, 5));
                for (int v = 0; v < n; ++v)
                    points.push_back({uniform(-1, 1), uniform(-1, 1)});
            } else if (kind < 0.78f) {
                points = PhysicsScene::Box({spread, 0.5f}); // a floor
            }
            const float radius = uniform(0.1f, 1.5f);
            const float rotation = chance(0.5f) ? uniform(0, 6.28f) : 0.0f;
            // Every random value is drawn once, before the loop over both scenes, so entry i is
            // the same in each scene.
            const bool isStatic = chance(0.2f), ghost = chance(0.05f), leads = chance(0.9f);
            const int32_t group = static_cast<int32_t>(uniform(0, 4));
            for (PhysicsScene& scene : scenes) {
                PhysicsScene::Entry& e = kind < 0.78f
                                             ? scene.AddPolygon(points, at, scale, isStatic)
                                             : scene.AddCircle(radius, at, scale, isStatic);
                e.transform.rotation = rotation;
                e.body.ghost = ghost;
                e.leads = leads;
                e.body.collisionGroup = group;
            }
        }
        // A dead slot in the middle.
        std::vector<StepBody> slots = scenes[0].Slots();
        // The dead slot is set in both scenes; the step must skip it without shifting any other
        // slot's index or id.
        slots[3].body = nullptr;
        scenes[0].step.Detect(slots);

        std::vector<StepBody> all = scenes[1].Slots();
        all[3].body = nullptr;
        std::vector<WorldShape> placed(all.size());
        for (size_t i = 0; i < all.size(); ++i)
            PlaceShape(*scenes[1].entries[i].body.shape, scenes[1].entries[i].transform, placed[i]);
        std::vector<Manifold> kept;
        for (uint32_t i = 0; i < all.size(); ++i) {
            // Only a live leading body starts pairs, each with the live slots after it, as in the
            // pair rules tested above.
            if (!all[i].body || !all[i].leads)
                continue;
            for (uint32_t j = i + 1; j < all.size(); ++j) {
                if (!all[j].body)
                    continue;
                Body& a = *all[i].body;
                Body& b = *all[j].body;
                const int32_t state = CollisionStateOf(a.collisionGroup, b.collisionGroup);
                if ((a.isStatic && b.isStatic) || state == Ignore)
                    continue;
                Manifold m;
                // Collide writes the ground flags through these pointers, so the flags are
                // compared below along with the contacts.
                Collide({&placed[i], &a.onGround}, m, {&placed[j], &b.onGround});
                if (!m.hit)
                    continue;
                // Contacts are recorded even for ghosts and report-only pairs; only the manifold
                // below depends on them.
                a.RecordContact(all[j].entityId);
                b.RecordContact(all[i].entityId);
                if (!a.ghost && !b.ghost && state != ReportOnly) {
                    // When Collide reports that it swapped the two shapes, the slot indices are
                    // swapped as well, so bodyA names the body that the manifold treats as its
                    // first.
                    m.bodyA = m.swapped ? j : i;
                    m.bodyB = m.swapped ? i : j;
                    kept.push_back(m);
                }
            }
        }

        size_t contacts = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const Body& paired = scenes[0].entries[i].body;
            const Body& tested = scenes[1].entries[i].body;
            // ContactIds compares order too, so the step must record contacts in the same order as
            // this reference.
            ASSERT_EQ(ContactIds(paired), ContactIds(tested))
                << "round " << round << ", body " << i;
            ASSERT_EQ(paired.onGround, tested.onGround) << "round " << round << ", body " << i;
            contacts += paired.stepContacts.size();
        }
        const std::vector<Manifold>& found = scenes[0].step.Manifolds();
        // The manifolds must match in count, order and values, compared exactly rather than within
        // a tolerance.
        ASSERT_EQ(found.size(), kept.size()) << "round " << round;
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(found[k].bodyA, kept[k].bodyA);
            EXPECT_EQ(found[k].bodyB, kept[k].bodyB);
            EXPECT_EQ(found[k].penetration, kept[k].penetration);
            EXPECT_EQ(found[k].contactCount, kept[k].contactCount);
        }
        // Each round must produce at least one contact so that it actually tests something.
        EXPECT_GT(contacts, 0u) << "round " << round;
    }
}

} // namespace
} // namespace Trel

namespace Trel {
namespace {

// The friction direction as the solver's lanes take it: divided by its
// length in single precision, zero left as it is.
Vector2 SolverTangent(Vector2 a) {
    // A zero tangent returns unchanged, so the friction push below comes out zero and no 0/0
    // arises.
    const float length = std::sqrt(a.x * a.x + a.y * a.y);
    if (length == 0.0f)
        return a;
    const float inverse = 1.0f / length;
    return {a.x * inverse, a.y * inverse};
}

// The solver's rules one contact at a time, pair by pair in list order.
void ReferenceImpulse(Manifold& m, const SolverPair& pair) {
    Body& A = *pair.a.body;
    Body& B = *pair.b.body;
    const Vector2 n = m.normal;
    for (int k = 0; k < m.contactCount; ++k) {
        const SolverPair::Point& point = pair.points[static_cast<size_t>(k)];
        // Written as a negation so that a NaN K is skipped as well as a zero or negative one.
        if (!(point.K > 0.0f))
            continue;
        const Vector2 rA = point.rA, rB = point.rB;
        const float wB = B.angularVelocity;
        const Vector2 vr = B.velocity + Cross(wB, rB) - (A.velocity + Cross(A.angularVelocity, rA));
        const float vn = Dot(vr, n);
        // A contact already separating along the normal gets no push.
        if (vn > 0.0f)
            continue;
        float& accumulated = m.normalImpulse[static_cast<size_t>(k)];
        const float old = accumulated;
        // Example: vn = -2, restitution 0.5 and inverseCountK 0.25 from 0 accumulated give 3 ×
        // 0.25 = 0.75.
        float pushed = old + (-(1.0f + pair.restitution) * vn) * point.inverseCountK;
        // The negation also turns a NaN total into 0.
        if (!(pushed > 0.0f))
            pushed = 0.0f;
        accumulated = pushed;
        // Only the change is applied, so later passes add what is still needed; when the total is
        // clamped, d is negative and takes back part of an earlier push.
        const float d = pushed - old;
        const Vector2 P = n * d;
        A.velocity -= P * pair.mA;
        B.velocity += P * pair.mB;
        A.angularVelocity -= Cross(rA, P) * pair.iA;
        B.angularVelocity += Cross(rB, P) * pair.iB;
        if (!pair.hasFriction)
            continue;
        const Vector2 vt = B.velocity + Cross(wB, rB) - (A.velocity + Cross(A.angularVelocity, rA));
        // The tangent is the relative velocity taken after the normal push, with its normal part
        // removed.
        const Vector2 t = SolverTangent(vt - n * Dot(vt, n));
        const float jt = -Dot(t, vt) * point.inverseCountK;
        const float mu = pair.friction;
        // Friction is capped at mu times this contact's change d, not the accumulated total. With
        // mu 0.5 and d 0.75 the cap is 0.375, so a jt of -1 becomes t × -0.375.
        const Vector2 F = std::fabs(jt) < mu * d ? t * jt : t * (-d) * mu;
        A.velocity -= F * pair.mA;
        B.velocity += F * pair.mB;
        A.angularVelocity -= Cross(rA, F) * pair.iA;
        B.angularVelocity += Cross(rB, F) * pair.iB;
    }
}

bool Same(float a, float b) {
    // Compares bit patterns, so 0 and -0 differ and a NaN equals the same NaN, unlike ==.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A pile of boxes and circles of mixed materials, some locked or static,
// stepped by the collision step and, beside it, by the rules pair by pair in
// list order: every velocity and place must agree to the bit, so the step's
// own ordering and batching of the solves changes no result.
TEST(CollisionStep, SolvesAsPairByPairInListOrder) {
    std::mt19937 random(99);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    PhysicsScene scenes[2];
    for (PhysicsScene& scene : scenes) {
        // A floor and two tall walls form a bin 24 wide that holds the pile.
        scene.AddBox({12, 0.5f}, {0, -0.5f}, true);
        scene.AddBox({0.5f, 20}, {-12.5f, 20}, true);
        scene.AddBox({0.5f, 20}, {12.5f, 20}, true);
    }
    for (int k = 0; k < 150; ++k) {
        const Vector2 at{uniform(-11, 11), uniform(0.5f, 25)};
        const bool circle = uniform(0, 1) < 0.3f;
        const Vector2 half{uniform(0.2f, 0.8f), uniform(0.2f, 0.8f)};
        const float radius = uniform(0.2f, 0.8f), rotation = uniform(0, 6.28f);
        const float restitution = uniform(0, 1), friction = uniform(0, 0.8f);
        const bool locked = uniform(0, 1) < 0.1f, isStatic = uniform(0, 1) < 0.05f;
        for (PhysicsScene& scene : scenes) {
            PhysicsScene::Entry& e = circle ? scene.AddCircle(radius, at, {1, 1}, isStatic)
                                            : scene.AddBox(half, at, isStatic);
            e.transform.rotation = rotation;
            e.body.restitution = restitution;
            // Every seventh body has no friction, so pairs without friction occur too.
            e.body.friction = k % 7 == 0 ? 0.0f : friction;
            e.body.rotationLocked = locked;
        }
    }
    std::vector<WorldShape> placed;
    for (int step = 0; step < 300; ++step) {
        scenes[0].Step();

        PhysicsScene& reference = scenes[1];
        // The reference repeats one step by hand in this order: clear contacts, integrate dynamic
        // bodies, detect, solve, correct. Step must come out identical bit for bit.
        for (PhysicsScene::Entry& e : reference.entries) {
            e.body.stepContacts.clear();
            if (!e.body.isStatic)
                Integrate(e.body, e.transform, fixedStep);
        }
        const std::vector<StepBody> slots = reference.Slots();
        reference.step.Detect(slots);
        placed.resize(slots.size());
        for (size_t i = 0; i < slots.size(); ++i)
            PlaceShape(*slots[i].body->shape, *slots[i].transform, placed[i]);
        // A copy, because ReferenceImpulse writes the accumulated impulses into each manifold.
        std::vector<Manifold> manifolds = reference.step.Manifolds();
        std::vector<SolverPair> pairs;
        // Each solver body takes its placed centroid, which is what the lever arms rA and rB are
        // measured from.
        for (const Manifold& m : manifolds)
            pairs.push_back(
                PrepareSolverPair(m,
                                  SolverBodyOf(*slots[m.bodyA].body, *slots[m.bodyA].transform,
                                               placed[m.bodyA].centroid),
                                  SolverBodyOf(*slots[m.bodyB].body, *slots[m.bodyB].transform,
                                               placed[m.bodyB].centroid)));
        // Three passes over every contact in list order; each pass builds on the impulses
        // accumulated in the one before.
        for (int pass = 0; pass < 3; ++pass)
            for (size_t k = 0; k < manifolds.size(); ++k)
                ReferenceImpulse(manifolds[k], pairs[k]);
        // Position correction follows only once all impulse passes are done.
        for (size_t k = 0; k < manifolds.size(); ++k)
            CorrectPositions(manifolds[k], pairs[k].a, pairs[k].b);

        for (size_t i = 0; i < slots.size(); ++i) {
            const PhysicsScene::Entry& got = scenes[0].entries[i];
            const PhysicsScene::Entry& want = reference.entries[i];
            // Bitwise comparison of each component, so any rounding difference from the step's own
            // ordering or batching fails here.
            ASSERT_TRUE(Same(got.body.velocity.x, want.body.velocity.x) &&
                        Same(got.body.velocity.y, want.body.velocity.y) &&
                        Same(got.body.angularVelocity, want.body.angularVelocity) &&
                        Same(got.transform.translation.x, want.transform.translation.x) &&
                        Same(got.transform.translation.y, want.transform.translation.y))
                << "step " << step << ", body " << i;
        }
    }
}

} // namespace
} // namespace Trel
