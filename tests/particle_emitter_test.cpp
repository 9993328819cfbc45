/*
 * Tests ParticleEmitter components that EmitterWorld creates on entities in the space "main". They
 * are driven either a frame at a time through the pool's UpdateAll into the game's write buffer,
 * or through single steps (Emit, Age, ColourOverLife, Attract, Integrate) on particle arrays set
 * by hand. The checks cover start values, how many particles a frame emits against the capacity,
 * reversed ranges, spawn shapes, degenerate lifetimes, removal of dead particles, attraction,
 * integration, trails, paused spaces, draw records, culling, missing images and storage resized
 * from scripts. The Sprite and ParticleEmitter types are registered before the fixture's own
 * set-up and cleared after its tear-down, so each test starts with empty pools.
 */
#include "core/entity.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/space.h"
#include "event_fixture.h"
#include "graphics/particle_emitter.h"
#include "graphics/sprite.h"
#include "graphics/window.h"
#include "platform/null/null_window.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Trel {
namespace {

// One frame at 60 frames a second. Particles per frame are the rate times this time with the
// fraction dropped: for example, 100 × 1/60 ≈ 1.67 gives 1.
constexpr float frameTime = 1.0f / 60.0f;
// Used to feed values that are not a number into rates, lifetimes, cut-offs, stretches and
// positions.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Emitters of the space "main" with the engine's particle image (32 x 32
// pixels at 32 per unit) and scripts to reach them.
struct EmitterWorld : testing::EventWorld {
    void SetUp() override {
        Sprite::RegisterType();
        ParticleEmitter::RegisterType();
        EventWorld::SetUp();
        // The engine's particle image is filed by hand on the fixture's texture, so emitters that
        // keep the default "image" find it.
        t.game->resources->images["_particle_full"] = Image("_particle_full", {textureHandle, 1});
    }

    void TearDown() override {
        EventWorld::TearDown();
        ParticleEmitter::ClearAll();
        Sprite::ClearAll();
    }

    // An emitter set up by `configure` before its initialisation.
    template <class Configure> ParticleEmitter& Make(Configure configure) {
        Entity& entity = NewEntity("emitter");
        entity.AddComponent("ParticleEmitter");
        // configure runs before InitializeComponents, so values such as numParticles are already
        // in place when the component initialises.
        configure(EmitterOf(entity));
        entity.InitializeComponents();
        return EmitterOf(entity);
    }
    ParticleEmitter& Make() {
        return Make([](ParticleEmitter&) {});
    }

    // The cast holds because the component named "ParticleEmitter" is a ParticleEmitter.
    static ParticleEmitter& EmitterOf(Entity& entity) {
        return static_cast<ParticleEmitter&>(*entity.GetComponent("ParticleEmitter").Get());
    }

    // One frame of the emitter pool; the records it queued.
    std::vector<SpriteDrawRecord> Frame(float dt = frameTime) {
        // The buffer is reset before the update, so the returned sprite records are only this
        // frame's. They are returned as a copy.
        RenderBuffer& buffer = t.game->WriteBuffer();
        buffer.Reset(0);
        ParticleEmitter::UpdateAll(dt);
        return buffer.sprites;
    }

    // The particle lists queued into the write buffer by the last update.
    const ParticleLists& Queued() { return t.game->WriteBuffer().particles; }
};

// Property names such as "minLifeTime," include the trailing comma, and they are used here as they
// stand.
TEST_F(EmitterWorld, ANewEmitterHoldsItsStartValues) {
    Entity& entity = NewEntity("emitter");
    Component& emitter = *entity.AddComponent("ParticleEmitter").Get();
    const char* bools[][2] = {
        {"active", "1"},       {"spriteFlippedX", "0"},  {"spriteFlippedY", "0"},
        {"attractor_On", "0"}, {"followTransform", "0"}, {"scaleX", "1"},
        {"scaleY", "1"},       {"spriteAdditive", "0"},  {"displayIfStatic", "0"}};
    for (const auto& [name, value] : bools)
        EXPECT_EQ(emitter.GetBool(name), value[0] == '1') << name;
    const std::pair<const char*, int32_t> ints[] = {
        {"numParticles", 100}, {"emitCount", 0}, {"spawnType", 0}, {"behaviourType", 0}};
    for (const auto& [name, value] : ints)
        EXPECT_EQ(emitter.GetInt(name), value) << name;
    const std::pair<const char*, float> floats[] = {
        {"emitRate", 100},      {"depth", 1},           {"minLifeTime,", 1}, {"maxLifeTime,", 1},
        {"radX,", 1},           {"radY,", 1},           {"width,", 1},       {"height,", 1},
        {"strength", 1},        {"minDistance", 0.01f}, {"minScalar", 0},    {"maxScalar", 0},
        {"stretchSpeed", 0.8f}, {"startingAlpha", 1},   {"endingAlpha", 0}};
    for (const auto& [name, value] : floats)
        EXPECT_EQ(emitter.GetFloat(name), value) << name;
    EXPECT_EQ(emitter.GetString("image"), "_particle_full");
    // The vectors' registered defaults are not applied: both velocities are 0.
    const std::pair<const char*, Vector2> vectors[] = {
        {"offsetPosition", {0, 0}}, {"minVelocity", {0, 0}}, {"maxVelocity", {0, 0}},
        {"minPosition", {0, 0}},    {"maxPosition", {0, 0}}, {"acceleration", {0, 0}},
        {"particleScale", {1, 1}}};
    for (const auto& [name, value] : vectors) {
        EXPECT_EQ(emitter.GetVector(name).x, value.x) << name;
        EXPECT_EQ(emitter.GetVector(name).y, value.y) << name;
    }
    for (const char* name : {"minStartColor", "maxStartColor", "minEndColor", "maxEndColor"})
        EXPECT_EQ(emitter.GetColor(name).a, 1.0f) << name;

    // So its particles stay where they spawn, at the owner, white.
    entity.transform.translation = {2.0f, 3.0f};
    entity.InitializeComponents();
    // At the default rate of 100 a second, each frame emits 1, so ten frames leave 10 alive. With
    // both velocities 0, none of them moves from (2, 3).
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    const ParticleEmitter& made = EmitterOf(entity);
    EXPECT_EQ(made.particles.capacity, 100u);
    EXPECT_EQ(made.particles.aliveCount, 10u);
    for (uint32_t i = 0; i < made.particles.aliveCount; ++i) {
        EXPECT_EQ(made.particles.positions[i].x, 2.0f);
        EXPECT_EQ(made.particles.positions[i].y, 3.0f);
        EXPECT_EQ(made.particles.colors[i].r, 1.0f);
    }
}

// Emission stops one short of the capacity. A negative rate, a NaN rate, no time and negative time
// all emit nothing, and a fraction is never carried over to the next frame. For example, a rate of
// 1000 gives 16 a frame, but a capacity of 5 stops at 4. A huge or infinite rate stops at 99 of
// 100.
TEST_F(EmitterWorld, EmissionIsWholeParticlesPerFrameBelowTheCapacity) {
    struct Case {
        const char* what;
        int32_t numParticles;
        float rate, dt;
        uint32_t afterOne, afterThree;
    };
    const float big = std::numeric_limits<float>::max();
    const Case cases[] = {
        {"100 a second at 60 frames", 100, 100, frameTime, 1, 3},
        {"30 a second at 60 frames: the fraction is dropped", 100, 30, frameTime, 0, 0},
        {"at most one fewer than the capacity", 5, 1000, frameTime, 4, 4},
        {"a capacity of 1", 1, 1000, frameTime, 0, 0},
        {"a capacity of 2", 2, 1000, frameTime, 1, 1},
        {"a capacity of 0", 0, 1000, frameTime, 0, 0},
        {"a negative rate", 100, -1000, frameTime, 0, 0},
        {"a rate that is not a number", 100, nan, frameTime, 0, 0},
        {"a huge rate", 100, big, frameTime, 99, 99},
        {"an infinite rate", 100, std::numeric_limits<float>::infinity(), frameTime, 99, 99},
        {"no time", 100, 1000, 0.0f, 0, 0},
        {"a negative time", 100, 1000, -1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        ParticleEmitter& emitter = Make([&](ParticleEmitter& e) {
            e.numParticles = c.numParticles;
            e.emitRate = c.rate;
            // A lifetime of 10 seconds, so no particle dies within the three frames.
            e.minLifeTime = e.maxLifeTime = 10.0f;
        });
        Frame(c.dt);
        EXPECT_EQ(emitter.particles.aliveCount, c.afterOne) << c.what;
        Frame(c.dt);
        Frame(c.dt);
        EXPECT_EQ(emitter.particles.aliveCount, c.afterThree) << c.what;
        // emitted equals the live count here only because nothing has died.
        EXPECT_EQ(emitter.emitted, c.afterThree) << c.what;
        // Destroyed so that the next case's emitter is the only live one.
        emitter.owner->Destroy();
    }
}

TEST_F(EmitterWorld, AnEmitCountTopsUpThenSwitchesOffUntilActivatedAgain) {
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) {
        // 180 × 1/60 gives exactly 3 a frame.
        e.emitRate = 60 * 3; // three a frame
        e.emitCount = 5;
        e.minLifeTime = e.maxLifeTime = 10.0f;
    });
    Frame();
    Frame();
    // Two frames emit 6, past the count of 5, yet the emitter is still active. The count takes
    // effect at the next update.
    EXPECT_EQ(emitter.emitted, 6u);
    EXPECT_TRUE(emitter.active);
    // All but one died: the update after the count was reached tops the
    // particles up to 5 and switches off.
    emitter.particles.aliveCount = 1;
    Frame();
    EXPECT_FALSE(emitter.active);
    EXPECT_EQ(emitter.particles.aliveCount, 5u);
    // The top-up adds 4 to the one survivor, and emitted reports those 4.
    EXPECT_EQ(emitter.emitted, 4u);
    Frame();
    // Switched off, it emits nothing, and its particles, with a lifetime of 10 seconds, live on.
    EXPECT_EQ(emitter.emitted, 0u);
    EXPECT_EQ(emitter.particles.aliveCount, 5u);
    // Switched on again, a new count starts.
    emitter.active = true;
    Frame();
    EXPECT_EQ(emitter.emitted, 3u);
    EXPECT_EQ(emitter.particles.aliveCount, 8u);
    EXPECT_TRUE(emitter.active);
}

TEST_F(EmitterWorld, ReversedRangesAreSwappedWhereTheyAreStored) {
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) {
        e.minLifeTime = 3.0f;
        e.maxLifeTime = 1.0f;
        e.minVelocity = {2.0f, -1.0f};
        e.maxVelocity = {1.0f, 1.0f};
        e.minStartColor = {1.0f, 0.0f, 1.0f, 1.0f};
        e.maxStartColor = {0.5f, 0.5f, 1.0f, 1.0f};
        // 600 × 1/60 gives 10 a frame.
        e.emitRate = 600;
    });
    Frame();
    EXPECT_EQ(emitter.minLifeTime, 1.0f);
    EXPECT_EQ(emitter.maxLifeTime, 3.0f);
    EXPECT_EQ(emitter.minVelocity.x, 1.0f);
    EXPECT_EQ(emitter.maxVelocity.x, 2.0f);
    EXPECT_EQ(emitter.minVelocity.y, -1.0f);
    // Only the components whose minimum exceeds their maximum are swapped. The velocity's y (-1
    // and 1) and the start colour's green (0 and 0.5) are left as they were.
    EXPECT_EQ(emitter.minStartColor.r, 0.5f);
    EXPECT_EQ(emitter.maxStartColor.r, 1.0f);
    EXPECT_EQ(emitter.minStartColor.g, 0.0f);
    const ParticleArrays& p = emitter.particles;
    ASSERT_EQ(p.aliveCount, 10u);
    for (uint32_t i = 0; i < p.aliveCount; ++i) {
        // The lifetime draws between 1 and 3 after one update of ageing.
        EXPECT_GE(p.remaining[i], 1.0f - frameTime) << i;
        EXPECT_LE(p.remaining[i], 3.0f) << i;
        EXPECT_GE(p.velocities[i].x, 1.0f) << i;
        EXPECT_LE(p.velocities[i].x, 2.0f) << i;
        EXPECT_GE(p.startColors[i].r, 0.5f) << i;
    }
}

TEST_F(EmitterWorld, SpawnShapesPlaceParticlesAroundTheOwner) {
    struct Case {
        const char* what;
        int32_t spawnType;
        Vector2 minPosition, maxPosition;
        Vector2 low, high; // bounds of the spawn positions
    };
    // Each case's bounds use the owner (10, 20), the offset (1, 1) and the fields set below. A
    // range of (-1, -2) to (1, 2) spans 9..11 by 18..22 with no offset added. The ellipse is
    // centred at (11, 21) with radii 2 and 3, spanning 9..13 by 18..24. The rectangle of 4 by 6
    // has the same centre and bounds.
    const Case cases[] = {
        // The owner is at (10, 20) and offsetPosition is (1, 1).
        {"range without range: the offset", 0, {0, 0}, {2, 2}, {11, 21}, {11, 21}},
        {"range: the offset is replaced", 0, {-1, -2}, {1, 2}, {9, 18}, {11, 22}},
        {"ellipse of radii 2 and 3", 1, {}, {}, {9, 18}, {13, 24}},
        {"rectangle 4 by 6", 7, {}, {}, {9, 18}, {13, 24}},
    };
    for (const Case& c : cases) {
        ParticleEmitter& emitter = Make([&](ParticleEmitter& e) {
            e.spawnType = c.spawnType;
            e.minPosition = c.minPosition;
            e.maxPosition = c.maxPosition;
            e.offsetPosition = {1, 1};
            e.radX = 2;
            e.radY = 3;
            e.width = 4;
            e.height = 6;
            // 6000 × 1/60 asks for 100, which the capacity of 100 cuts to 99.
            e.emitRate = 6000;
        });
        // The owner is moved after initialisation but before the update, so spawning reads the new
        // place.
        emitter.owner->transform.translation = {10, 20};
        Frame();
        const ParticleArrays& p = emitter.particles;
        ASSERT_EQ(p.aliveCount, 99u) << c.what;
        for (uint32_t i = 0; i < p.aliveCount; ++i) {
            EXPECT_GE(p.positions[i].x, c.low.x) << c.what;
            EXPECT_LE(p.positions[i].x, c.high.x) << c.what;
            EXPECT_GE(p.positions[i].y, c.low.y) << c.what;
            EXPECT_LE(p.positions[i].y, c.high.y) << c.what;
            if (c.spawnType == 1) {
                const float dx = (p.positions[i].x - 11) / 2;
                const float dy = (p.positions[i].y - 21) / 3;
                // Ellipse spawns lie on its edge, not inside it. The scaled distance from the
                // centre (11, 21) is 1.
                EXPECT_NEAR(dx * dx + dy * dy, 1.0f, 1e-4f) << c.what;
            }
        }
        emitter.owner->Destroy();
    }
}

TEST_F(EmitterWorld, FollowingParticlesKeepTheirPlaceRelativeToTheOwner) {
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) {
        e.followTransform = true;
        e.spawnType = 2;
        e.width = 4;
        e.height = 4;
        e.maxVelocity = {5, 5};
    });
    Frame();
    const Vector2 spawned = emitter.particles.positions[0];
    emitter.owner->transform.translation = {3, -2};
    Frame();
    // The first particle's place shifts by exactly the owner's move of (3, -2).
    EXPECT_FLOAT_EQ(emitter.particles.positions[0].x, spawned.x + 3);
    EXPECT_FLOAT_EQ(emitter.particles.positions[0].y, spawned.y - 2);
}

TEST_F(EmitterWorld, LifetimesWithoutAnInverseAgeWithoutNaN) {
    struct Case {
        float lifetime;
        float ageFraction; // after ageing by no time
        uint32_t aliveAfterAFrame;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 1.0f, 0},     // at its end at once; the first time that passes ends it
        {-0.0f, 1.0f, 0},    // so is one of -0
        {1e-40f, 1.0f, 0},   // its inverse is not finite
        {1e-38f, 0.0f, 0},   // its inverse is, and a frame ends it
        {nan, 1.0f, 0},      // no lifetime at all
        {infinity, 0.0f, 1}, // the longest finite one, which lives
        {1e38f, 0.0f, 1},    // the longest lifetimes live
    };
    for (const Case& c : cases) {
        ParticleEmitter& emitter = Make([&](ParticleEmitter& e) {
            e.minLifeTime = e.maxLifeTime = c.lifetime;
            e.minEndColor = e.maxEndColor = {0, 0, 0, 0};
        });
        const ParticleArrays& p = emitter.particles;
        // At the default rate of 100, one frame emits a single particle.
        emitter.Emit({0, 0}, frameTime);
        emitter.Age(0.0f);
        // With the end colour's alpha at 0 and the start alpha at 1, the alpha is 1 minus the age
        // fraction.
        emitter.ColourOverLife();
        ASSERT_EQ(p.aliveCount, 1u) << c.lifetime;
        EXPECT_NEAR(p.ageFractions[0], c.ageFraction, 1e-6f) << c.lifetime;
        EXPECT_NEAR(p.colors[0].a, 1.0f - c.ageFraction, 1e-6f) << c.lifetime;
        emitter.Age(frameTime);
        EXPECT_EQ(p.aliveCount, c.aliveAfterAFrame) << c.lifetime;
        emitter.owner->Destroy();
    }
}

// Ranges as wide as the floats, or wider: what a particle draws from them
// is finite (velocities, scales and colours from finite bounds; lifetimes
// from any bounds), and so is its age.
TEST_F(EmitterWorld, RangesAsWideAsTheFloatsDrawFiniteValues) {
    const float big = std::numeric_limits<float>::max();
    const float infinity = std::numeric_limits<float>::infinity();
    ParticleEmitter& emitter = Make([&](ParticleEmitter& e) {
        e.numParticles = 200;
        e.emitRate = 1e6f;
        e.minLifeTime = -infinity;
        e.maxLifeTime = infinity;
        e.minVelocity = {-big, -big};
        e.maxVelocity = {big, big};
        e.minScalar = -big;
        e.maxScalar = big;
        e.minStartColor = {-big, -big, -big, -big};
        e.maxStartColor = {big, big, big, big};
    });
    // 1e6 × 1/60 is far above 200, so emission stops at 199.
    emitter.Emit({0, 0}, frameTime);
    const ParticleArrays& p = emitter.particles;
    ASSERT_EQ(p.aliveCount, 199u);
    for (uint32_t i = 0; i < p.aliveCount; ++i) {
        ASSERT_TRUE(std::isfinite(p.remaining[i])) << i;
        ASSERT_TRUE(std::isfinite(p.velocities[i].x) && std::isfinite(p.velocities[i].y)) << i;
        ASSERT_TRUE(std::isfinite(p.scales[i].x)) << i;
        ASSERT_TRUE(std::isfinite(p.startColors[i].a)) << i;
    }
    // Those of a negative lifetime end in the first ageing.
    emitter.Age(0.0f);
    // Particles with a positive lifetime remain after the first ageing.
    ASSERT_GT(p.aliveCount, 0u);
    for (uint32_t i = 0; i < p.aliveCount; ++i)
        ASSERT_TRUE(std::isfinite(p.ageFractions[i])) << i;
}

TEST_F(EmitterWorld, ADeadParticleTakesEveryValueOfTheLastLiveOne) {
    ParticleEmitter& emitter = Make();
    ParticleArrays& p = emitter.particles;
    p.aliveCount = 3;
    for (uint32_t i = 0; i < 3; ++i) {
        const float v = static_cast<float>(i + 1);
        p.positions[i] = {v, v};
        p.velocities[i] = {v * 2, v};
        p.accelerations[i] = {v * 3, v};
        p.scales[i] = {v * 4, v};
        p.localPositions[i] = {v * 5, v};
        p.rotations[i] = v * 6;
        // Only the first particle has no time left. It dies in the next ageing, and the other two
        // are aged.
        p.remaining[i] = i == 0 ? 0.0f : 10.0f; // the first dies
        p.inverseLifetimes[i] = v * 7;
        p.startColors[i] = {v * 8, 0, 0, 1};
        p.endColors[i] = {v * 9, 0, 0, 1};
        p.colors[i] = {v * 10, 0, 0, 1};
    }
    emitter.Age(frameTime);
    ASSERT_EQ(p.aliveCount, 2u);
    // The last live particle (index 2, v = 3) is moved into the freed slot: every field is 3 times
    // its multiplier, from positions at 3 to colours at 30.
    EXPECT_EQ(p.positions[0].x, 3.0f);
    EXPECT_EQ(p.velocities[0].x, 6.0f);
    EXPECT_EQ(p.accelerations[0].x, 9.0f);
    EXPECT_EQ(p.scales[0].x, 12.0f);
    EXPECT_EQ(p.localPositions[0].x, 15.0f);
    EXPECT_EQ(p.rotations[0], 18.0f);
    EXPECT_EQ(p.inverseLifetimes[0], 21.0f);
    EXPECT_EQ(p.startColors[0].r, 24.0f);
    EXPECT_EQ(p.endColors[0].r, 27.0f);
    EXPECT_EQ(p.colors[0].r, 30.0f);
    // Moved in, it is aged from the next update on.
    EXPECT_EQ(p.remaining[0], 10.0f);
    // The particle in slot 1 was aged in place by one frame.
    EXPECT_FLOAT_EQ(p.remaining[1], 10.0f - frameTime);
    // The freed slot pulls nothing along.
    EXPECT_EQ(p.accelerations[2].x, 0.0f);
    EXPECT_EQ(p.accelerations[2].y, 0.0f);
}

TEST_F(EmitterWorld, TheAttractorPullsByStrengthOverDistanceOutsideTheCutOff) {
    struct Case {
        const char* what;
        Vector2 at; // the target is the origin
        float minDistance;
        Vector2 acceleration;
    };
    // Outside the cut-off, the acceleration points to the target with size strength over distance.
    // From (-4, 0), that is 2/4 = 0.5 along +x. From (3, 4), it is 2/5 = 0.4 along (-0.6, -0.8),
    // giving (-0.24, -0.32). Near the target, exactly at it, or with a cut-off of 0 or NaN, every
    // case expects (1, 0) whatever the direction.
    const Case cases[] = {
        {"far: strength 2 over distance 4", {-4, 0}, 0.01f, {0.5f, 0}},
        {"diagonal", {3, 4}, 0.01f, {-0.24f, -0.32f}},
        {"near: within 0.1 units", {0.05f, 0}, 0.01f, {1, 0}},
        {"at the target", {0, 0}, 0.01f, {1, 0}},
        {"at the target without cut-off", {0, 0}, 0.0f, {1, 0}},
        {"at the target with a cut-off not a number", {0, 0}, nan, {1, 0}},
    };
    for (const Case& c : cases) {
        ParticleEmitter& emitter = Make([&](ParticleEmitter& e) {
            e.strength = 2;
            e.minDistance = c.minDistance;
        });
        emitter.particles.aliveCount = 1;
        emitter.particles.positions[0] = c.at;
        emitter.Attract({0, 0});
        EXPECT_FLOAT_EQ(emitter.particles.accelerations[0].x, c.acceleration.x) << c.what;
        EXPECT_FLOAT_EQ(emitter.particles.accelerations[0].y, c.acceleration.y) << c.what;
        emitter.owner->Destroy();
    }
}

TEST_F(EmitterWorld, IntegrationAddsTheAccelerationEveryFrame) {
    // -60 × 1/60 adds -1 to the stored acceleration each integration.
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) { e.acceleration = {0, -60}; });
    ParticleArrays& p = emitter.particles;
    p.aliveCount = 1;
    p.remaining[0] = 10.0f;
    emitter.Integrate({0, 0}, frameTime);
    emitter.Integrate({0, 0}, frameTime);
    // The stored acceleration grows: -1, then -2 a frame squared.
    EXPECT_FLOAT_EQ(p.accelerations[0].y, -2.0f);
    // The velocity adds the acceleration times dt each step: -1·dt, then -2·dt, giving -3·dt.
    EXPECT_FLOAT_EQ(p.velocities[0].y, -3.0f * frameTime);
    // The position adds the velocity times dt: -1·dt², then -3·dt², giving -4·dt².
    EXPECT_FLOAT_EQ(p.positions[0].y, -4.0f * frameTime * frameTime);
}

TEST_F(EmitterWorld, ATrailTapersAndFadesInEqualStepsAndFollowsItsOwner) {
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) {
        e.behaviourType = ParticleEmitter::trailBehaviour;
        e.numParticles = 10;
        e.particleScale = {1.0f, 0.5f};
        e.startingAlpha = 1.0f;
        e.endingAlpha = 0.0f;
        e.minStartColor = {0.2f, 0.4f, 0.6f, 1.0f};
        e.stretchSpeed = 1.0f;
    });
    Entity& owner = *emitter.owner;
    // A trail gives one draw record. Unlike emission, it fills all 10 slots in its first frame.
    ASSERT_EQ(Frame().size(), 1u);
    const ParticleArrays& p = emitter.particles;
    ASSERT_EQ(p.aliveCount, 10u);
    for (uint32_t i = 0; i < 10; ++i) {
        // The scale's y tapers from 0.5 by 0.5/10 a step, and the alpha falls from 1 to 0 in steps
        // of 0.1.
        EXPECT_NEAR(p.scales[i].y, 0.5f - 0.05f * static_cast<float>(i), 1e-6f) << i;
        EXPECT_NEAR(p.colors[i].a, 1.0f - 0.1f * static_cast<float>(i), 1e-6f) << i;
        // The green of the start colour is kept along the whole trail.
        EXPECT_EQ(p.colors[i].g, 0.4f) << i;
    }
    // With stretchSpeed 1 the whole trail collapses onto the moved owner.
    owner.transform.translation = {4, 2};
    Frame();
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(emitter.trailPoints[i].x, 4.0f) << i;
        EXPECT_EQ(p.scales[i].x, 0.0f) << i;
    }
    // Half the gap a frame: the first segment spans half the owner's move.
    emitter.stretchSpeed = 0.5f;
    owner.transform.translation = {0, 2};
    Frame();
    // The owner moves from x = 4 to 0. The first point moves half the gap, to 2. The segment from
    // the owner to that point spans 2, is centred at 1 and is turned by atan2(0, -2). The next
    // point moves half its gap to the first point, from 4 to 3.
    EXPECT_FLOAT_EQ(emitter.trailPoints[0].x, 2.0f);
    EXPECT_FLOAT_EQ(p.scales[0].x, 2.0f);
    EXPECT_FLOAT_EQ(p.positions[0].x, 1.0f);
    EXPECT_FLOAT_EQ(p.rotations[0], std::atan2(0.0f, -2.0f));
    EXPECT_FLOAT_EQ(emitter.trailPoints[1].x, 3.0f);
    // An inactive trail in a running space is neither moved nor drawn.
    emitter.active = false;
    owner.transform.translation = {-8, 2};
    EXPECT_TRUE(Frame().empty());
    EXPECT_FLOAT_EQ(emitter.trailPoints[0].x, 2.0f);
}

// A stretch or an owner's place a script broke never leaves a trail point
// that is not finite, and the trail follows again once they are sound.
TEST_F(EmitterWorld, ATrailHoldsNoPointThatIsNotFinite) {
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float stretch;
        Vector2 owner;
    };
    const Case cases[] = {
        {"a stretch of NaN", nan, {4, 2}},
        {"an infinite stretch", infinity, {4, 2}},
        {"a stretch of -infinity", -infinity, {4, 2}},
        {"a stretch of 1e38", 1e38f, {4, 2}},
        {"a stretch of -0", -0.0f, {4, 2}},
        {"a negative stretch", -3.0f, {4, 2}},
        {"an owner at NaN", 0.5f, {nan, 2}},
        {"an owner at infinity", 0.5f, {infinity, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitter& emitter = Make([](ParticleEmitter& e) {
            e.behaviourType = ParticleEmitter::trailBehaviour;
            e.numParticles = 8;
        });
        Entity& owner = *emitter.owner;
        // The first frame lays the trail out at the owner before the bad values are set.
        Frame();
        emitter.stretchSpeed = c.stretch;
        owner.transform.translation = c.owner;
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        for (const Vector2& point : emitter.trailPoints)
            ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
        // Far-flung points land on the owner a frame later: the gap rounds.
        emitter.stretchSpeed = 1.0f;
        owner.transform.translation = {-1, 3};
        // Two frames: any far-flung point needs one more frame after the first to reach the owner.
        Frame();
        Frame();
        for (const Vector2& point : emitter.trailPoints) {
            EXPECT_EQ(point.x, -1.0f);
            EXPECT_EQ(point.y, 3.0f);
        }
        owner.Destroy();
    }
}

TEST_F(EmitterWorld, APausedSpaceFreezesItsParticlesAndStillDrawsThem) {
    // The minimum velocity is 0, so particles move along +x at up to 60 units a second.
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) { e.maxVelocity = {60, 0}; });
    Frame();
    Frame();
    const ParticleArrays& p = emitter.particles;
    ASSERT_EQ(p.aliveCount, 2u);
    const float x = p.positions[0].x;
    space->paused = true;
    for (int frame = 0; frame < 5; ++frame) {
        const std::vector<SpriteDrawRecord> drawn = Frame();
        ASSERT_EQ(drawn.size(), 1u);
        // Each paused frame still draws one record of both particles. No new particle is emitted,
        // and nothing moves or ages.
        EXPECT_EQ(drawn[0].particleCount, 2u);
    }
    EXPECT_EQ(p.aliveCount, 2u);
    EXPECT_EQ(p.positions[0].x, x);
    EXPECT_EQ(emitter.emitted, 2u);
}

TEST_F(EmitterWorld, TheRecordCarriesEveryLiveParticleAtTheOwnersSpriteDepth) {
    struct Case {
        const char* what;
        bool sprite;
        float depthOffset;
        float depth;
    };
    // Without a sprite, the record has the emitter's depth of 1. Over a sprite of depth 2, it
    // expects 3, and in a space with an offset of 10 it expects 13.
    const Case cases[] = {
        {"without a sprite", false, 0.0f, 1.0f},
        {"over a sprite of depth 2", true, 0.0f, 3.0f},
        {"in a space moved back", true, 10.0f, 13.0f},
    };
    for (const Case& c : cases) {
        space->depthOffset = c.depthOffset;
        Entity& entity = NewEntity("emitter");
        if (c.sprite)
            entity.AddComponent("Sprite")->SetFloat("depth", 2.0f);
        entity.AddComponent("ParticleEmitter")->SetBool("spriteAdditive", true);
        entity.InitializeComponents();
        Frame();
        Frame();
        // Three frames at one particle a frame, so the record carries 3 particles starting at
        // index 0.
        const std::vector<SpriteDrawRecord> drawn = Frame();
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        const SpriteDrawRecord& record = drawn[0];
        EXPECT_TRUE(record.isParticles) << c.what;
        EXPECT_TRUE(record.additive) << c.what;
        EXPECT_EQ(record.depth, c.depth) << c.what;
        EXPECT_EQ(record.particleFirst, 0u) << c.what;
        EXPECT_EQ(record.particleCount, 3u) << c.what;
        EXPECT_EQ(Queued().Size(), 3u) << c.what;
        EXPECT_EQ(record.image, &t.game->resources->images.at("_particle_full")) << c.what;
        entity.Destroy();
    }
}

// The frame queues its sprites before its particles, so particles are drawn
// over a sprite of the same depth, whichever entity it belongs to.
TEST_F(EmitterWorld, TheFrameDrawsParticlesOverASpriteOfTheirDepth) {
    Entity& emitter = NewEntity("emitter");
    emitter.AddComponent("ParticleEmitter");
    emitter.InitializeComponents();
    // An emitter without a sprite draws its particles at depth 1.
    Entity& block = NewEntity("block");
    Component& sprite = *block.AddComponent("Sprite");
    sprite.SetString("image", "_particle_full");
    sprite.SetFloat("depth", 1.0f);
    block.InitializeComponents();
    RenderBuffer& buffer = t.game->WriteBuffer();
    for (int frame = 0; frame < 3; ++frame) {
        buffer.Reset(0);
        // Game::Update rather than UpdateAll alone, so the sprite pool queues its record in the
        // same frame.
        t.game->Update(frameTime);
    }
    buffer.SortByDepth();
    std::vector<bool> particles;
    buffer.ForEachInDrawOrder([&](const SpriteDrawRecord& record) {
        EXPECT_EQ(record.depth, 1.0f);
        particles.push_back(record.isParticles);
    });
    // At equal depths, the draw order keeps the sprite's record before the particles'.
    EXPECT_EQ(particles, (std::vector<bool>{false, true}));
}

TEST_F(EmitterWorld, AnEmitterIsCulledByItsImagesBoxAtItsOwner) {
    // A NullWindow of 1920 by 1080 with a camera size of 15 gives a view that culling is measured
    // against.
    t.game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
    t.game->window->width = 1920;
    t.game->window->height = 1080;
    space->camera.size = 15.0f;
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) { e.followTransform = true; });
    EXPECT_EQ(Frame().size(), 1u);
    // Far off camera, its particles come along and are culled with it.
    emitter.owner->transform.translation = {100, 0};
    EXPECT_TRUE(Frame().empty());
    // The culled emitter is still updated: its 2 particles stay alive.
    EXPECT_EQ(emitter.particles.aliveCount, 2u);
}

TEST_F(EmitterWorld, AMissingImageIsReportedOnceAndNeverDrawn) {
    testing::ConsoleCapture capture;
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) { e.image = "nowhere"; });
    // The missing image is reported once, when the component initialises, and the emitter's image
    // is cleared to an empty name.
    EXPECT_EQ(testing::Count(capture.console.text, "Image \"nowhere\" not found!"), 1);
    EXPECT_EQ(
        testing::Count(capture.console.text,
                       "The ParticleEmitter of entity \"emitter\" in space \"main\" names it."),
        1)
        << capture.console.text;
    EXPECT_EQ(emitter.image, "");
    emitter.image = "_particle_full";
    EXPECT_TRUE(Frame().empty());
    // Naming a valid image after initialisation is not enough. Nothing is drawn or emitted until
    // the components are initialised again.
    EXPECT_EQ(emitter.particles.aliveCount, 0u);
    emitter.owner->InitializeComponents();
    EXPECT_EQ(Frame().size(), 1u);
}

// Scripts may write "numParticles" at any time: the storage follows it at
// the next update, and emission never runs past the arrays (run this under
// the address sanitizer).
TEST_F(EmitterWorld, AWrittenParticleCountMakesNewStorageAtTheNextUpdate) {
    struct Case {
        int32_t written;
        uint32_t capacity;
        bool warned;
    };
    // A count of 400, 3 or 0 is taken as written. -5 is clamped to 0 and INT32_MAX to
    // maximumParticles, each with one warning containing "clamped".
    const Case cases[] = {
        {400, 400, false},
        {3, 3, false},
        {0, 0, false},
        {-5, 0, true},
        {std::numeric_limits<int32_t>::max(), ParticleEmitter::maximumParticles, true},
    };
    for (const Case& c : cases) {
        for (int32_t behaviour : {0, 1}) {
            testing::ConsoleCapture capture;
            Entity& entity = NewEntity("emitter");
            Component& component = *entity.AddComponent("ParticleEmitter").Get();
            component.SetInt("behaviourType", behaviour);
            // 6000 × 1/60 gives 100 a frame, and lifetimes of 100 seconds keep every particle
            // alive through the 100 frames.
            component.SetFloat("emitRate", 6000.0f); // 100 a frame
            component.SetFloat("minLifeTime,", 100.0f);
            component.SetFloat("maxLifeTime,", 100.0f);
            entity.InitializeComponents();
            Frame();
            component.SetInt("numParticles", c.written);
            for (int frame = 0; frame < 100; ++frame)
                Frame();
            const ParticleEmitter& emitter = EmitterOf(entity);
            EXPECT_EQ(emitter.particles.capacity, c.capacity) << c.written;
            EXPECT_EQ(emitter.particles.positions.size(), c.capacity) << c.written;
            // The property reads back the clamped count.
            EXPECT_EQ(component.GetInt("numParticles"), static_cast<int32_t>(c.capacity));
            const uint32_t alive =
                behaviour == 1 ? c.capacity : std::min(c.capacity ? c.capacity - 1 : 0, 10000u);
            EXPECT_EQ(emitter.particles.aliveCount, alive) << c.written;
            // Trail points exist only for a trail, one for each slot of the storage.
            EXPECT_EQ(emitter.trailPoints.size(), behaviour == 1 ? c.capacity : 0u);
            EXPECT_EQ(testing::Count(capture.console.text, "clamped"), c.warned ? 1 : 0);
            entity.Destroy();
        }
    }
}

TEST_F(EmitterWorld, ScriptsResizeTheStorageAndCollapseTheTrail) {
    testing::ConsoleCapture capture;
    ParticleEmitter& emitter = Make([](ParticleEmitter& e) {
        e.behaviourType = ParticleEmitter::trailBehaviour;
        e.numParticles = 4;
    });
    Frame();
    EXPECT_EQ(Run("var p = Trel.FindEntityByID(0).ParticleEmitter;"
                  "p.ResetTrail({x: 3, y: 4}); p.ResetTrail(undefined);"
                  "p.ResetTrail({x: NaN, y: 0}); p.ResetTrail({x: 1, y: -Infinity});"
                  "p['minLifeTime,']"),
              "1");
    // Only the first ResetTrail, to (3, 4), took effect. The undefined point, the NaN point and
    // the -Infinity point left every point there.
    for (const Vector2& point : emitter.trailPoints) {
        EXPECT_EQ(point.x, 3.0f);
        EXPECT_EQ(point.y, 4.0f);
    }
    Run("p.SetParticle(10)");
    EXPECT_EQ(emitter.particles.capacity, 10u);
    // SetParticle resizes the storage at once and empties it.
    EXPECT_EQ(emitter.particles.aliveCount, 0u);
    // The trail is laid out again over the new storage.
    Frame();
    EXPECT_EQ(emitter.trailPoints.size(), 10u);
    EXPECT_EQ(emitter.particles.aliveCount, 10u);
    Run("p.SetParticle(-3)");
    EXPECT_EQ(emitter.particles.capacity, 0u);
    EXPECT_EQ(Run("p.numParticles"), "0");
    // -3 is clamped to 0 with a single warning.
    EXPECT_EQ(testing::Count(capture.console.text, "clamped"), 1);
    // A count whose conversion removes the component changes nothing.
    EXPECT_EQ(Run("p.SetParticle({valueOf() { Trel.FindEntityByID(0).Destroy(); return 5; }});"
                  "p.ResetTrail({get x() { return 1; }, y: 2}); 'done'"),
              "done");
}

} // namespace
} // namespace Trel
