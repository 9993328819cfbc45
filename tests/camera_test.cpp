/*
 * Checks the camera in four areas. These are how size, shake and rotation produce the view
 * transform, how SetSize clamps, and how following an entity places the camera with an offset and
 * a floor. The fourth is how shakes draw from the process-wide random generator and fade. Fixtures
 * that shake set platform::randomGenerator.state in setup or teardown, because each shake draw
 * advances that shared state and other tests would otherwise see different draws. The script tests
 * reach the camera as main.camera, through a global bound to the space's script object.
 */
#include "core/camera.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "event_fixture.h"
#include "game_fixture.h"
#include "platform/random.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Trel {
namespace {

TEST(CameraView, SizeShakeAndRotationShapeTheViewTransform) {
    // Inputs first, then the expected view: scale, rotation and translation.
    struct Case {
        const char* what;
        float size, shakeSize, rotation, shakeRotation;
        Vector2 shakeOffset;
        float scale, viewRotation;
        Vector2 translation;
    };
    // Scale is half of size plus shakeSize, so 15 gives 7.5 and 15 + 1 gives 8. Rotation is the
    // sum of both rotations wrapped into one turn: 0.5 + 0.25 = 0.75, and -0.5 + 2π = 5.783186. A
    // size of 1 shaken by -2 falls to the minimum 0.001, halved to 0.0005.
    const Case cases[] = {
        {"a new camera", 15.0f, 0.0f, 0.0f, 0.0f, {}, 7.5f, 0.0f, {}},
        {"shaken", 15.0f, 1.0f, 0.5f, 0.25f, {0.5f, 0.25f}, 8.0f, 0.75f, {0.5f, 0.25f}},
        // 6.2 + 0.1 is 6.2999997 in single floats, one turn above 0.0168138.
        {"past a turn", 15.0f, 0.0f, 6.2f, 0.1f, {}, 7.5f, 0.0168138f, {}},
        {"below zero", 15.0f, 0.0f, 0.0f, -0.5f, {}, 7.5f, 5.783186f, {}},
        {"shaken below nothing", 1.0f, -2.0f, 0.0f, 0.0f, {}, 0.0005f, 0.0f, {}},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.size = c.size;
        camera.shakeSize = c.shakeSize;
        camera.transform.rotation = c.rotation;
        camera.shakeRotation = c.shakeRotation;
        camera.shakeOffset = c.shakeOffset;
        const Transform view = camera.GetViewTransform();
        EXPECT_FLOAT_EQ(view.scale.x, c.scale) << c.what;
        EXPECT_FLOAT_EQ(view.scale.y, c.scale) << c.what;
        // Near rather than equal, since the wrap is done in float arithmetic.
        EXPECT_NEAR(view.rotation, c.viewRotation, 1e-6f) << c.what;
        // The translation is just the shake offset, as the camera itself sits at the origin here.
        EXPECT_EQ(view.translation.x, c.translation.x) << c.what;
        EXPECT_EQ(view.translation.y, c.translation.y) << c.what;
        // The view is drawn from a copy: the camera keeps its own values.
        EXPECT_EQ(camera.transform.rotation, c.rotation) << c.what;
        EXPECT_EQ(camera.transform.translation.x, 0.0f) << c.what;
    }
}

TEST(CameraView, SizesAtOrBelowTheMinimumOrNotNumbersStoreTheMinimum) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float written, stored;
    };
    // Values at or above the minimum 0.001 are kept, including 0.001 itself. Zero, negatives, NaN
    // and both infinities all store 0.001.
    for (const Case& c : {Case{20.0f, 20.0f}, Case{0.002f, 0.002f}, Case{0.001f, 0.001f},
                          Case{0.0f, 0.001f}, Case{-3.0f, 0.001f}, Case{nan, 0.001f},
                          Case{infinity, 0.001f}, Case{-infinity, 0.001f}}) {
        Camera camera;
        camera.SetSize(c.written);
        EXPECT_EQ(camera.size, c.stored) << c.written;
    }
}

// A camera following entities of one space.
struct Following : ::testing::Test {
    testing::TestGame t;
    // The camera is a standalone member, not this space's camera; it reaches the target only
    // through the entity's cell.
    Space& space = t.game->CreateSpace("main");
    Camera camera;

    Entity& Place(Vector2 at) {
        // Each call creates a new entity, so every case follows a fresh target.
        Entity& entity = *space.CreateEntity("target").Get();
        entity.transform.translation = at;
        return entity;
    }
};

TEST_F(Following, TheCameraTakesTheTargetsPositionPlusOffsetAboveTheFloor) {
    struct Case {
        Vector2 target, offset, seen;
    };
    // The place is target plus offset, with y held at a floor of -5.8. For example, -7 + 2 = -5
    // lies above the floor and is kept, while -10 + 2 = -8 is raised to -5.8.
    const Case cases[] = {
        {{3.0f, 4.0f}, {0.0f, 0.0f}, {3.0f, 4.0f}},
        {{3.0f, 4.0f}, {-1.0f, 0.5f}, {2.0f, 4.5f}},
        {{0.0f, -7.0f}, {0.0f, 2.0f}, {0.0f, -5.0f}},
        {{0.0f, -10.0f}, {0.0f, 2.0f}, {0.0f, -5.8f}},
        // The floor applies to the sum, so an offset cannot push below it.
        {{1.0f, -5.0f}, {0.0f, -2.0f}, {1.0f, -5.8f}},
    };
    for (const Case& c : cases) {
        Entity& target = Place(c.target);
        camera.followTarget = target.cell;
        camera.offset = c.offset;
        camera.Update(0.0f);
        // Exact equality holds because these sums are exact in floats; the message prints target.y
        // to tell the cases apart.
        EXPECT_EQ(camera.transform.translation.x, c.seen.x) << c.target.y;
        EXPECT_EQ(camera.transform.translation.y, c.seen.y) << c.target.y;
    }
}

// A target a script sent beyond the floats does not take the view with it;
// huge and tiny finite places are followed as any other.
TEST_F(Following, APlaceThatIsNotFiniteIsNotFollowed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Vector2 target, offset, seen;
    };
    // Each case starts at (1, 2). A target, offset or sum that is not finite leaves that place
    // unchanged, while 1e38, and the tiny 1e-38 with a signed zero, are taken as given.
    const Case cases[] = {
        {"NaN", {nan, 4.0f}, {}, {1.0f, 2.0f}},
        {"infinity", {0.0f, infinity}, {}, {1.0f, 2.0f}},
        {"minus infinity", {-infinity, 0.0f}, {}, {1.0f, 2.0f}},
        {"an offset of NaN", {3.0f, 4.0f}, {0.0f, nan}, {1.0f, 2.0f}},
        {"a sum beyond the floats", {3e38f, 0.0f}, {3e38f, 0.0f}, {1.0f, 2.0f}},
        {"1e38", {1e38f, 1e38f}, {}, {1e38f, 1e38f}},
        {"1e-38 and -0", {1e-38f, -0.0f}, {}, {1e-38f, -0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.transform.translation = {1.0f, 2.0f};
        camera.followTarget = Place(c.target).cell;
        camera.offset = c.offset;
        camera.Update(0.0f);
        EXPECT_EQ(camera.transform.translation.x, c.seen.x);
        EXPECT_EQ(camera.transform.translation.y, c.seen.y);
    }
}

TEST_F(Following, WithoutATargetTheCameraStaysWhereverItIsEvenBelowTheFloor) {
    // With no target the floor is not applied, so -9 stays.
    camera.transform.translation = {2.0f, -9.0f};
    camera.Update(0.1f);
    EXPECT_EQ(camera.transform.translation.y, -9.0f);

    Entity& target = Place({5.0f, 1.0f});
    camera.followTarget = target.cell;
    camera.Update(0.1f);
    // After destruction the camera keeps the last place it followed, (5, 1), even though the
    // entity's transform is then moved to (50, 50).
    target.Destroy();
    target.transform.translation = {50.0f, 50.0f};
    camera.Update(0.1f);
    EXPECT_EQ(camera.transform.translation.x, 5.0f);
    EXPECT_EQ(camera.transform.translation.y, 1.0f);
}

// Shakes drawn from the process's generator at a known state.
struct Shaking : ::testing::Test {
    // The state is fixed before each test and set to 1 after, so tests drawing from the shared
    // generator do not depend on one another.
    void SetUp() override { platform::randomGenerator.state = 12345u; }
    void TearDown() override { platform::randomGenerator.state = 1u; }
    Camera camera;
};

TEST_F(Shaking, AShakeFadesOverItsDurationAndNeverDropsTheView) {
    // Intensity 1, duration 0.5 and size 2, with the rotation left at its default.
    camera.Shake(1.0f, 0.5f, 2.0f);
    EXPECT_EQ(camera.rotationIntensity, Camera::defaultRotationIntensity);
    // At a tenth of the way the shake is nearly whole, at four fifths nearly
    // gone: the displacement is 1 - elapsed / duration, the size change
    // within that either way, the rotation within 0.025 / 2 of it.
    for (const float elapsed : {0.05f, 0.125f, 0.25f, 0.4f}) {
        // Fraction of the shake left: at 0.05 of a 0.5 s shake, 1 - 0.1 = 0.9; at 0.4 it is 0.2.
        const float left = 1.0f - elapsed / 0.5f;
        for (uint32_t seed : {1u, 12345u, 77u, 4000000000u}) {
            platform::randomGenerator.state = seed;
            platform::RandomGenerator expected{seed};
            // Resetting shakeTime makes each Update measure its elapsed time from the start of the
            // shake instead of adding up.
            camera.shakeTime = 0.0f;
            camera.Update(elapsed);
            const float length = std::hypot(camera.shakeOffset.x, camera.shakeOffset.y);
            EXPECT_NEAR(length, left, 1e-6f) << elapsed << " " << seed;
            // The y offset must be non-negative for every seed.
            EXPECT_GE(camera.shakeOffset.y, 0.0f) << elapsed << " " << seed;
            EXPECT_LE(std::fabs(camera.shakeSize), left + 1e-6f) << elapsed << " " << seed;
            EXPECT_LE(std::fabs(camera.shakeRotation), 0.0125f * left + 1e-7f)
                << elapsed << " " << seed;
            // Three draws a frame from the shared generator.
            for (int draw = 0; draw < 3; ++draw)
                expected.Next();
            // A generator seeded alike and advanced three times must match the shared one, so each
            // Update draws exactly three values.
            EXPECT_EQ(platform::randomGenerator.state, expected.state) << seed;
            // The amplitudes the shake started from stay.
            EXPECT_EQ(camera.intensity, 1.0f);
            EXPECT_EQ(camera.sizeIntensity, 2.0f);
        }
    }
    // 0.25 plus 0.25 reaches the 0.5 duration, where every shake value and the intensity are zero.
    camera.shakeTime = 0.25f;
    camera.Update(0.25f);
    EXPECT_EQ(camera.shakeOffset.x, 0.0f);
    EXPECT_EQ(camera.shakeOffset.y, 0.0f);
    EXPECT_EQ(camera.shakeSize, 0.0f);
    EXPECT_EQ(camera.shakeRotation, 0.0f);
    EXPECT_EQ(camera.intensity, 0.0f);
}

TEST_F(Shaking, AStoppedClockRedrawsTheShakeAtTheSameAmplitude) {
    // Size and rotation amplitudes are 0, so only the offset shakes.
    camera.Shake(2.0f, 1.0f, 0.0f, 0.0f);
    // After 0.75 of a 1 s shake a quarter is left, so the displacement is 2 × 0.25 = 0.5.
    camera.Update(0.75f);
    for (int frame = 0; frame < 3; ++frame) {
        const uint32_t before = platform::randomGenerator.state;
        camera.Update(0.0f);
        // A zero time step still draws new values, so the generator moves each frame while the
        // amplitude stays put.
        EXPECT_NE(platform::randomGenerator.state, before);
        // A quarter of the way left: a quarter of the displacement.
        EXPECT_NEAR(std::hypot(camera.shakeOffset.x, camera.shakeOffset.y), 0.5f, 1e-6f);
        EXPECT_EQ(camera.shakeSize, 0.0f);
        EXPECT_EQ(camera.shakeRotation, 0.0f);
    }
}

TEST_F(Shaking, ValuesThatAreNotFiniteShakeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float intensity, duration, size, rotation;
    };
    // A NaN or infinite intensity, size, rotation or duration must leave every shake value, and
    // the view scale, finite after one update.
    for (const Case& c : {Case{nan, 1.0f, nan, nan}, Case{infinity, 1.0f, -infinity, infinity},
                          Case{1.0f, nan, 1.0f, 1.0f}, Case{1.0f, infinity, 1.0f, 1.0f}}) {
        camera.Shake(c.intensity, c.duration, c.size, c.rotation);
        camera.Update(0.1f);
        EXPECT_TRUE(std::isfinite(camera.shakeOffset.x)) << c.intensity << " " << c.duration;
        EXPECT_TRUE(std::isfinite(camera.shakeOffset.y)) << c.intensity << " " << c.duration;
        EXPECT_TRUE(std::isfinite(camera.shakeSize)) << c.intensity << " " << c.duration;
        EXPECT_TRUE(std::isfinite(camera.shakeRotation)) << c.intensity << " " << c.duration;
        const Transform view = camera.GetViewTransform();
        EXPECT_TRUE(std::isfinite(view.scale.x)) << c.intensity << " " << c.duration;
    }
}

// Finite amplitudes and lengths at the floats' ends: the view stays finite
// whatever the products.
TEST_F(Shaking, ExtremeFiniteValuesKeepTheViewFinite) {
    // most serves as both the size amplitude and the camera size, so their sum passes the float
    // range.
    const float most = std::numeric_limits<float>::max();
    struct Case {
        float intensity, duration, size, rotation, cameraSize;
    };
    for (const Case& c :
         {Case{1e38f, 1.0f, 1e38f, 1e38f, 15.0f}, Case{1.0f, 1e-38f, 1.0f, 1.0f, 15.0f},
          Case{-1e38f, 1e38f, -1e38f, -1e38f, 15.0f}, Case{1.0f, 1.0f, most, 1.0f, most},
          Case{-0.0f, -1.0f, -0.0f, -3.0f, 15.0f}}) {
        camera.SetSize(c.cameraSize);
        camera.Shake(c.intensity, c.duration, c.size, c.rotation);
        for (int frame = 0; frame < 3; ++frame) {
            // A step of 1e-39 keeps the shake almost at its start while still running the update
            // three times.
            camera.Update(1e-39f);
            const Transform view = camera.GetViewTransform();
            EXPECT_TRUE(std::isfinite(view.translation.x) && std::isfinite(view.translation.y))
                << c.intensity << " " << c.duration;
            EXPECT_TRUE(std::isfinite(view.rotation)) << c.intensity << " " << c.duration;
            EXPECT_TRUE(std::isfinite(view.scale.x)) << c.intensity << " " << c.duration;
        }
    }
    // Sets the size back to 15 after the last case set it to the float maximum.
    camera.SetSize(15.0f);
}

TEST(CameraUpdate, EverySpacesCameraMovesWithTheScaledTimeIncludingPausedOnes) {
    testing::TestGame t;
    // timeScale 0.5 halves the 0.2 step, so the running space's shake advances by 0.1.
    t.game->timeScale = 0.5f;
    Space& running = t.game->CreateSpace("main");
    Space& paused = t.game->CreateSpace("hud");
    // The paused space's camera still updates: it reaches its target's place in the same Update.
    paused.paused = true;
    Entity& target = *paused.CreateEntity("player").Get();
    target.transform.translation = {4.0f, 2.0f};
    paused.camera.followTarget = target.cell;
    running.camera.Shake(1.0f, 1.0f, 0.0f);
    t.game->Update(0.2f);
    EXPECT_FLOAT_EQ(running.camera.shakeTime, 0.1f);
    EXPECT_EQ(paused.camera.transform.translation.x, 4.0f);
    EXPECT_EQ(paused.camera.transform.translation.y, 2.0f);
    // The shake drew from the shared generator, so its state is set back for later tests.
    platform::randomGenerator.state = 1u;
}

// The camera's script object, through the space "main" as `main` and the
// entities as `entity(id)`.
struct CameraObject : testing::EventWorld {
    void SetUp() override {
        EventWorld::SetUp();
        // entity(id) returns the script object of the entity with that id, or undefined when none
        // is found.
        SetGlobalFunction(
            "entity",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                CameraObject& world = testing::DataOf<CameraObject>(info);
                if (Entity* found = world.EntityOf(info[0]))
                    info.GetReturnValue().Set(found->ScriptObject());
            },
            this);
        {
            // Binds the space's script object as the global main.
            ScriptEntry entry(isolate);
            entry.Entered()
                ->Global()
                ->Set(entry.Entered(), ScriptString(isolate, "main"), space->ScriptObject())
                .Check();
        }
        // Every test reaches the camera through this one global, taken once before any test code
        // runs.
        Run("var camera = main.camera;");
    }
    void TearDown() override {
        platform::randomGenerator.state = 1u;
        EventWorld::TearDown();
    }
    Camera& camera() { return space->camera; }
};

TEST_F(CameraObject, SizeReadsAndWritesWithTheMinimum) {
    struct Case {
        const char* written;
        float stored;
    };
    // Assignments coerce like numbers, so the string '2.5' gives 2.5. 'wide', undefined and
    // Infinity store the minimum 0.001, as 0 and -3 do.
    for (const Case& c :
         {Case{"20", 20.0f}, Case{"0", 0.001f}, Case{"-3", 0.001f}, Case{"'wide'", 0.001f},
          Case{"Infinity", 0.001f}, Case{"undefined", 0.001f}, Case{"'2.5'", 2.5f}}) {
        Run(std::string("camera.size = ") + c.written + ";");
        EXPECT_EQ(camera().size, c.stored) << c.written;
    }
    // Reads go back through the live camera, so a value set from C++ is what the script sees.
    camera().size = 9.0f;
    EXPECT_EQ(Run("camera.size"), "9");
}

TEST_F(CameraObject, FollowTakesOnlyALivingEntity) {
    Entity& player = NewEntity("player");
    player.transform.translation = {3.0f, 1.0f};
    Entity& gone = NewEntity("gone");
    Run("var player = entity(" + std::to_string(player.id) + "); var gone = entity(" +
        std::to_string(gone.id) + ");");
    // gone is destroyed after its script object was taken, so Follow receives the object of a dead
    // entity.
    gone.Destroy();

    Run("camera.Follow(player);");
    EXPECT_EQ(camera().followTarget.Get(), &player);
    // Each dead or non-entity argument is ignored without throwing, and the earlier target is
    // kept.
    for (const char* other : {"gone", "main", "camera", "5", "undefined", "{}", "null"}) {
        EXPECT_EQ(Run(std::string("camera.Follow(") + other + "); 'ok'"), "ok") << other;
        EXPECT_EQ(camera().followTarget.Get(), &player) << other;
    }
    // The extra argument is ignored; the offset (1, -1) puts the camera at 3 + 1 and 1 - 1.
    Run("camera.SetOffset(1, -1, 'ignored');");
    camera().Update(0.0f);
    EXPECT_EQ(camera().transform.translation.x, 4.0f);
    EXPECT_EQ(camera().transform.translation.y, 0.0f);

    Run("camera.StopFollowing();");
    EXPECT_EQ(camera().followTarget.Get(), nullptr);
    player.transform.translation = {10.0f, 10.0f};
    // After StopFollowing the camera stays at x = 4, though the player has moved.
    camera().Update(0.0f);
    EXPECT_EQ(camera().transform.translation.x, 4.0f);
}

TEST_F(CameraObject, ShakeTakesItsAmplitudesAndRestartsTheClock) {
    struct Case {
        const char* call;
        float intensity, duration, size, rotation;
    };
    // A missing rotation takes the default 0.025, but an explicit undefined gives 0. A missing
    // duration or size gives 0, as do values that are not finite numbers: a string, NaN or
    // Infinity.
    const Case cases[] = {
        {"camera.Shake(1, 0.5, 2)", 1.0f, 0.5f, 2.0f, 0.025f},
        {"camera.Shake(1, 0.5, 2, 0.1)", 1.0f, 0.5f, 2.0f, 0.1f},
        {"camera.Shake(1, 0.5, 2, undefined)", 1.0f, 0.5f, 2.0f, 0.0f},
        {"camera.Shake(3)", 3.0f, 0.0f, 0.0f, 0.025f},
        {"camera.Shake('x', NaN, Infinity)", 0.0f, 0.0f, 0.0f, 0.025f},
    };
    for (const Case& c : cases) {
        // Every call must reset shakeTime to 0 from the 7 set here.
        camera().shakeTime = 7.0f;
        Run(c.call);
        EXPECT_EQ(camera().intensity, c.intensity) << c.call;
        EXPECT_EQ(camera().shakeDuration, c.duration) << c.call;
        EXPECT_EQ(camera().sizeIntensity, c.size) << c.call;
        EXPECT_EQ(camera().rotationIntensity, c.rotation) << c.call;
        EXPECT_EQ(camera().shakeTime, 0.0f) << c.call;
    }
}

TEST_F(CameraObject, TheTransformObjectMovesTheLiveCameraUntilItsSpaceIsGone) {
    // Each read returns the same transform object.
    EXPECT_EQ(Run("camera.transform === main.camera.transform"), "true");
    Run("camera.transform.translation = {x: 2, y: 3}; camera.transform.rotation = 1;"
        "var kept = camera.transform.translation;");
    EXPECT_EQ(camera().transform.translation.x, 2.0f);
    EXPECT_EQ(camera().transform.translation.y, 3.0f);
    EXPECT_EQ(camera().transform.rotation, 1.0f);
    // kept is a live view of the translation, so writing its x moves the camera.
    Run("kept.x = 6;");
    EXPECT_EQ(camera().transform.translation.x, 6.0f);

    Run("var transform = camera.transform;");
    // Once the space is destroyed, the earlier script objects read as undefined, which join prints
    // as empty. Writes and calls through them do nothing.
    t.game->QueueSpaceForDestruction(*space);
    t.game->DestroyPendingSpaces();
    // A new space may take the old one's place in memory.
    t.game->CreateSpace("main");
    EXPECT_EQ(Run("[kept.x, transform.translation, transform.rotation, camera.size].join()"),
              ",,,");
    EXPECT_EQ(Run("kept.x = 1; camera.Shake(1, 1, 1); camera.Follow(camera); 'ok'"), "ok");
    // The new main space's camera is untouched by writes made through the old objects.
    EXPECT_EQ(t.game->FindSpaceByName("main")->camera.transform.translation.x, 0.0f);
}

TEST_F(CameraObject, PanningAndZoomingOnlySayTheyAreNotBuilt) {
    testing::ConsoleCapture capture;
    Run("camera.Pan({x: 1, y: 2}, 3); camera.StopPanning(); camera.Zoom(2, 1);"
        "camera.StopZooming(); camera.Pan(7);");
    for (const char* line :
         {"Camera::Pan() not implemented yet.", "Camera::StopPanning() not implemented yet.",
          "Camera::Zoom() not implemented yet.", "Camera::StopZooming() not implemented yet."})
        EXPECT_GE(testing::Count(capture.console.text, line), 1) << line;
    // Pan is called twice, once with a point and once with 7, so its line appears twice.
    EXPECT_EQ(testing::Count(capture.console.text, "Camera::Pan() not implemented yet."), 2);
    EXPECT_EQ(camera().transform.translation.x, 0.0f);
    EXPECT_EQ(camera().size, 15.0f);
    // Reading the point may throw; the exception reaches the script.
    EXPECT_EQ(Run("camera.Pan({get y() { throw 'no y'; }})"), "threw: no y");
}

} // namespace
} // namespace Trel
