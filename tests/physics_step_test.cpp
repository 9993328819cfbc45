#include "physics/collision_table.h"
#include "physics/narrow_phase.h"
#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace Trel {
namespace {

// Leaves the process-wide group table as every other test expects it.
class CollisionTableGuard {
  public:
    CollisionTableGuard() : saved_(collisionTable) {}
    ~CollisionTableGuard() { collisionTable = saved_; }

  private:
    decltype(collisionTable) saved_;
};

std::vector<int32_t> ContactIds(const Body& body) {
    std::vector<int32_t> ids;
    for (const ContactRecord& record : body.stepContacts)
        ids.push_back(record.otherId);
    return ids;
}

TEST(CollisionStep, PairRules) {
    CollisionTableGuard guard;
    struct Case {
        const char* name;
        bool firstStatic, secondStatic, firstGhost;
        int32_t firstGroup, secondGroup;
        int32_t state; // written for (2, 5) through both entries
        bool leads;
        bool recorded, resolved;
    };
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
        collisionTable[2][5] = collisionTable[5][2] = c.state;
        PhysicsScene scene;
        PhysicsScene::Entry& a = scene.AddBox({0.5f, 0.5f}, {0, 0}, c.firstStatic);
        PhysicsScene::Entry& b = scene.AddBox({0.5f, 0.5f}, {0.9f, 0}, c.secondStatic);
        a.body.ghost = c.firstGhost;
        a.body.collisionGroup = c.firstGroup;
        b.body.collisionGroup = c.secondGroup;
        a.body.velocity = {1, 0};
        a.leads = c.leads;
        const std::vector<StepBody> slots = scene.Slots();
        scene.step.Run(slots);
        EXPECT_EQ(ContactIds(a.body), c.recorded ? std::vector<int32_t>{1} : std::vector<int32_t>{})
            << c.name;
        EXPECT_EQ(ContactIds(b.body), c.recorded ? std::vector<int32_t>{0} : std::vector<int32_t>{})
            << c.name;
        EXPECT_EQ(scene.step.Manifolds().size(), c.resolved ? 1u : 0u) << c.name;
        const bool moved = a.body.velocity.x != 1.0f || b.body.velocity.x != 0.0f;
        EXPECT_EQ(moved, c.resolved) << c.name;
        if (c.resolved && c.firstStatic) {
            EXPECT_EQ(a.transform.translation.x, 0.0f) << c.name << ": only the dynamic one moves";
            EXPECT_GT(b.transform.translation.x, 0.9f) << c.name;
        }
    }
}

TEST(CollisionStep, CorrectionMovesTheDynamicBodyAwayFromTheStaticOne) {
    PhysicsScene scene;
    PhysicsScene::Entry& floor = scene.AddBox({5, 0.5f}, {0, 0}, true);
    // Density 1 and a unit box: inverse mass 1.
    PhysicsScene::Entry& box = scene.AddBox({0.5f, 0.5f}, {0, 0.5f});
    scene.step.Run(scene.Slots());
    EXPECT_EQ(floor.transform.translation.y, 0.0f);
    EXPECT_NEAR(box.transform.translation.y, 0.7f, 1e-6);
    EXPECT_TRUE(box.body.onGround);
    EXPECT_TRUE(floor.body.onGround);
}

TEST(CollisionStep, CheckpointKeepsTheFirstBodyOffTheGround) {
    for (const bool onFirst : {true, false}) {
        PhysicsScene scene;
        PhysicsScene::Entry& box = scene.AddBox({0.5f, 0.5f}, {0, 0.45f});
        PhysicsScene::Entry& floor = scene.AddBox({5, 0.5f}, {0, -0.5f}, true);
        (onFirst ? box : floor).checkpoint = true;
        box.body.onGround = true; // as an earlier pair of the step might have left it
        scene.step.Detect(scene.Slots());
        EXPECT_FALSE(box.body.onGround) << onFirst;
        EXPECT_TRUE(floor.body.onGround) << onFirst << ": the second body keeps its flag";
    }
}

TEST(CollisionStep, MasslessPairsStayFinite) {
    PhysicsScene scene;
    PhysicsScene::Entry& a = scene.AddBox({0.5f, 0.5f}, {0, 0});
    PhysicsScene::Entry& b = scene.AddBox({0.5f, 0.5f}, {0.5f, 0.2f});
    PhysicsScene::Entry& c = scene.AddCircle(0.5f, {0, 0.3f});
    for (PhysicsScene::Entry* e : {&a, &b, &c}) {
        e->body.density = 0;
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

TEST(CollisionStep, ABoxRestsOnTheFloor) {
    for (const float x : {0.0f, 40.25f}) {
        PhysicsScene scene;
        scene.AddBox({20, 0.5f}, {x, -0.5f}, true);
        PhysicsScene::Entry& box = scene.AddBox({0.5f, 0.5f}, {x, 0.5f});
        for (int i = 0; i < 600; ++i) {
            scene.Step();
            ASSERT_NEAR(box.transform.translation.y, 0.5f, 2e-3) << "step " << i;
        }
    }
}

TEST(CollisionStep, ABouncingCircleLosesTheSquareOfItsRestitution) {
    for (const float e : {0.3f, 0.6f, 0.8f}) {
        PhysicsScene scene;
        PhysicsScene::Entry& floor = scene.AddBox({10, 0.5f}, {0, -0.5f}, true);
        PhysicsScene::Entry& ball = scene.AddCircle(0.25f, {0, 4.25f});
        floor.body.restitution = 1;
        ball.body.restitution = e;
        const float drop = 4.0f;
        float apex = 0;
        bool bounced = false;
        for (int i = 0; i < 1200; ++i) {
            scene.Step();
            const float height = ball.transform.translation.y - 0.25f;
            if (ball.body.velocity.y > 0)
                bounced = true;
            if (bounced) {
                apex = std::max(apex, height);
                if (ball.body.velocity.y < 0)
                    break;
            }
        }
        ASSERT_TRUE(bounced) << e;
        EXPECT_NEAR(apex / drop, e * e, 0.1f * e * e) << e;
    }
}

TEST(CollisionStep, HeadOnCirclesKeepTheirMomentum) {
    PhysicsScene scene;
    PhysicsScene::Entry& a = scene.AddCircle(0.5f, {0, 0});
    PhysicsScene::Entry& b = scene.AddCircle(1.0f, {1.45f, 0});
    a.body.velocity = {3, 0};
    b.body.velocity = {-1, 0};
    auto momentum = [&] {
        return a.body.massData.mass * a.body.velocity.x + b.body.massData.mass * b.body.velocity.x;
    };
    const float before = momentum();
    scene.step.Run(scene.Slots());
    EXPECT_LT(a.body.velocity.x, 3.0f);
    EXPECT_NEAR(momentum(), before, 1e-4f * std::fabs(before));
    EXPECT_EQ(a.body.velocity.y, 0.0f);
}

// The bodies, shapes and flags of a random scene, tested both through the
// step and pair by pair in slot order: the same contacts, manifolds and
// ground flags must come out.
TEST(CollisionStep, PairingFindsWhatTestingAllPairsFinds) {
    CollisionTableGuard guard;
    collisionTable[1][2] = collisionTable[2][1] = Ignore;
    collisionTable[3][3] = ReportOnly;
    std::mt19937 random(1234);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    for (int round = 0; round < 40; ++round) {
        PhysicsScene scenes[2];
        const int count = 20 + round * 5;
        const float spread = uniform(2, 30);
        for (int k = 0; k < count; ++k) {
            // A few shapes in a second cluster far beyond the pairing grid's
            // reach, where they all share its edge cells.
            const float far = chance(0.1f) ? 1e6f : 0.0f;
            const Vector2 at{far + uniform(-spread, spread), far + uniform(-spread, spread)};
            const Vector2 scale =
                chance(0.2f) ? Vector2{uniform(-3, 3), uniform(-3, 3)} : Vector2{1, 1};
            const float kind = uniform(0, 1);
            std::vector<Vector2> points;
            if (kind < 0.5f) {
                points = PhysicsScene::Box({uniform(0.1f, 2), uniform(0.1f, 2)});
            } else if (kind < 0.7f) {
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
        slots[3].body = nullptr;
        scenes[0].step.Detect(slots);

        std::vector<StepBody> all = scenes[1].Slots();
        all[3].body = nullptr;
        std::vector<WorldShape> placed(all.size());
        for (size_t i = 0; i < all.size(); ++i)
            PlaceShape(*scenes[1].entries[i].body.shape, scenes[1].entries[i].transform, placed[i]);
        std::vector<Manifold> kept;
        for (uint32_t i = 0; i < all.size(); ++i) {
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
                Collide({&placed[i], &a.onGround}, m, {&placed[j], &b.onGround});
                if (!m.hit)
                    continue;
                a.RecordContact(all[j].entityId);
                b.RecordContact(all[i].entityId);
                if (!a.ghost && !b.ghost && state != ReportOnly) {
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
            ASSERT_EQ(ContactIds(paired), ContactIds(tested))
                << "round " << round << ", body " << i;
            ASSERT_EQ(paired.onGround, tested.onGround) << "round " << round << ", body " << i;
            contacts += paired.stepContacts.size();
        }
        const std::vector<Manifold>& found = scenes[0].step.Manifolds();
        ASSERT_EQ(found.size(), kept.size()) << "round " << round;
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(found[k].bodyA, kept[k].bodyA);
            EXPECT_EQ(found[k].bodyB, kept[k].bodyB);
            EXPECT_EQ(found[k].penetration, kept[k].penetration);
            EXPECT_EQ(found[k].contactCount, kept[k].contactCount);
        }
        EXPECT_GT(contacts, 0u) << "round " << round;
    }
}

} // namespace
} // namespace Trel
