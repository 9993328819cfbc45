/*
 * Tests Game::Update, starting with how real frame time feeds the global fixed-step accumulator
 * and how many fixed steps each frame runs. It then checks how the time scale, pausing, edit mode
 * and space destruction decide which update events a space's scripts receive, and with what dt.
 * Stepping counts steps through fixedStepsRun and zeroes stepAccumulator around every test. The
 * SpaceScripts tests connect script listeners to the main space, call Update once and read the
 * script's log. Each test restores the game settings it changes before it ends.
 */
#include "core/game.h"
#include "core/space.h"
#include "event_fixture.h"
#include "game_fixture.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace Trel {
namespace {

// Frames of the given real times from an empty accumulator.
struct Stepping : ::testing::Test {
    // stepAccumulator is process-wide, so it is zeroed on both sides of each test to keep the
    // tests independent.
    void SetUp() override { stepAccumulator = 0.0f; }
    void TearDown() override { stepAccumulator = 0.0f; }

    // The fixed steps each frame ran.
    std::vector<uint64_t> RunFrames(const std::vector<float>& frames) {
        std::vector<uint64_t> steps;
        for (float dt : frames) {
            // A frame's count is the change in fixedStepsRun across one Update call.
            const uint64_t before = t.game->fixedStepsRun;
            t.game->Update(dt);
            steps.push_back(t.game->fixedStepsRun - before);
        }
        return steps;
    }

    testing::TestGame t;
};

TEST_F(Stepping, FramesRunAtMostThreeFixedStepsOnTheAccumulatedTime) {
    struct Case {
        std::vector<float> frames;
        std::vector<uint64_t> steps;
        float left;
        float tolerance;
    };
    // A step runs only while the accumulator holds strictly more than fixedStep, so three frames
    // of exactly one step run 0, 1 and 1 steps and end holding a full step. A frame runs at most
    // three steps, and the excess is not carried over: after a 1-second frame, a 0.001-second
    // frame leaves about 0.001.
    const Case cases[] = {
        // Strictly more than a step is needed: a full step always stays.
        {{fixedStep, fixedStep, fixedStep}, {0, 1, 1}, fixedStep, 0.0f},
        {{0.1f}, {3}, 3.7252903e-9f, 1e-12f},
        {{1.0f, 0.001f}, {3, 0}, 0.001f, 1e-8f},
        {{0.02f, 0.02f}, {1, 1}, 0.0066666645f, 1e-8f},
        {{0.0f, 0.01f}, {0, 0}, 0.01f, 0.0f},
    };
    for (const Case& c : cases) {
        stepAccumulator = 0.0f;
        EXPECT_EQ(RunFrames(c.frames), c.steps)
            << c.frames.size() << " frames from " << c.frames[0];
        EXPECT_NEAR(stepAccumulator, c.left, c.tolerance) << c.frames[0];
    }
}

TEST_F(Stepping, TheScaledTimeDoesNotDriveTheSteps) {
    t.game->timeScale = 0.0f;
    // With the scale at 0, 0.05 seconds of real time still runs two steps.
    EXPECT_EQ(RunFrames({0.05f}), (std::vector<uint64_t>{2}));
    t.game->timeScale = 1.0f;
}

TEST_F(Stepping, EditModeHoldsTheSimulationWhileSoundGoesOn) {
    const auto sound = std::make_shared<testing::RecordingOutput::Record>();
    t.game->sound = testing::RecordedSound(sound);
    // Over two 0.1-second frames in edit mode the accumulator keeps exactly 0.01, so edit mode
    // neither runs steps nor adds time. The sound is still updated on both frames.
    stepAccumulator = 0.01f;
    t.game->editMode = true;
    EXPECT_EQ(RunFrames({0.1f, 0.1f}), (std::vector<uint64_t>{0, 0}));
    EXPECT_EQ(stepAccumulator, 0.01f);
    EXPECT_EQ(sound->updates, 2);
    t.game->editMode = false;
}

using SpaceScripts = testing::EventWorld;

TEST_F(SpaceScripts, EachSpaceGetsItsLogicAndFrameUpdatesInListOrder) {
    Space& hud = t.game->CreateSpace("hud");
    space->CreateEntity("player");
    hud.CreateEntity("score");
    // "space" reaches "main"; the hud's listeners are connected natively.
    Run(R"(
        connect("space", 0, "onLogicUpdate", {owner_id: 0}, function (e, event) { log.push("main L" + event.dt); });
        connect("space", 0, "onFrameUpdate", {owner_id: 0}, function (e, event) { log.push("main F" + event.dt); });
        var hudOwner = {owner_id: 1};
        var hudFrame = function (e, event) { log.push("hud F" + event.dt); };
    )");
    {
        // The global object comes from the context ScriptEntry enters. The hud's frame listener is
        // connected natively on hud's own event system, using the function and owner the script
        // defined.
        ScriptEntry entry(isolate);
        const v8::Local<v8::Object> global = entry.Entered()->Global();
        const auto get = [&](const char* name) {
            return global->Get(entry.Entered(), ScriptString(isolate, name)).ToLocalChecked();
        };
        hud.events->Connect(get("hudFrame").As<v8::Function>(), get("hudOwner").As<v8::Object>(),
                            "onFrameUpdate");
    }
    stepAccumulator = 0.0f;
    t.game->Update(0.25f);
    // One Update at time scale 1 runs main's logic update, then main's frame update, then hud's,
    // each with the frame's 0.25 seconds.
    EXPECT_EQ(Run("log.join()"), "main L0.25,main F0.25,hud F0.25");
}

TEST_F(SpaceScripts, TimeScalePauseEditModeAndDestructionDecideWhichUpdatesRun) {
    space->CreateEntity("player");
    Run(R"(
        connect("space", 0, "onLogicUpdate", {owner_id: 0}, function (e, event) { log.push("L" + event.dt); });
        connect("space", 0, "onFrameUpdate", {owner_id: 0}, function (e, event) { log.push("F" + event.dt); });
    )");
    struct Case {
        const char* what;
        float timeScale;
        bool paused;
        bool editMode;
        bool destroyed;
        const char* log;
    };
    // The logic update gets the scaled dt and runs only when that dt is above zero. The frame
    // update gets the real dt, even while the space is paused. Edit mode, or a space queued for
    // destruction, skips both.
    const Case cases[] = {
        {"running", 1.0f, false, false, false, "L0.25,F0.25"},
        {"half speed", 0.5f, false, false, false, "L0.125,F0.25"},
        {"stopped time", 0.0f, false, false, false, "F0.25"},
        {"negative time", -1.0f, false, false, false, "F0.25"},
        {"paused", 1.0f, true, false, false, "F0.25"},
        {"edit mode", 1.0f, false, true, false, ""},
        {"queued for destruction", 1.0f, false, false, true, ""},
    };
    for (const Case& c : cases) {
        Run("log = [];");
        t.game->timeScale = c.timeScale;
        space->paused = c.paused;
        t.game->editMode = c.editMode;
        space->destroyed = c.destroyed;
        t.game->Update(0.25f);
        EXPECT_EQ(Run("log.join()"), c.log) << c.what;
    }
    // The game and space outlive the loop within this test, so every value the cases changed is
    // put back.
    t.game->timeScale = 1.0f;
    t.game->editMode = false;
    space->destroyed = false;
    space->paused = false;
    stepAccumulator = 0.0f;
}

// Whatever the time scale, the time handed to the simulation is a finite
// number of seconds, not below 0: a product that is not finite counts as no
// time, and the scale itself keeps what was written.
TEST_F(SpaceScripts, TheScaledTimeIsFiniteAndNeverNegative) {
    space->CreateEntity("player");
    Run(R"(
        connect("space", 0, "onLogicUpdate", {owner_id: 0}, function (e, event) { log.push(event.dt); });
    )");
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* what;
        float timeScale;
        float dt;
        float scaled;
    };
    // Non-finite and negative scales give 0, and so does minus zero. 1e38 * 0.25 = 2.5e37 passes,
    // but 1e38 * 4 overflows to infinity and gives 0. 1e-38 * 0.25 = 2.5e-39, a subnormal, still
    // counts as time.
    const Case cases[] = {
        {"NaN", nan, 0.25f, 0.0f},
        {"infinity", inf, 0.25f, 0.0f},
        {"minus infinity", -inf, 0.25f, 0.0f},
        {"negative", -2.0f, 0.25f, 0.0f},
        {"minus zero", -0.0f, 0.25f, 0.0f},
        {"1e38", 1e38f, 0.25f, 2.5e37f},
        {"a product beyond the floats", 1e38f, 4.0f, 0.0f},
        {"1e-38", 1e-38f, 0.25f, 2.5e-39f},
        {"zero of a frame", 1.0f, 0.0f, 0.0f},
    };
    Camera& camera = space->camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run("log = [];");
        t.game->timeScale = c.timeScale;
        camera.shakeTime = 0.0f;
        stepAccumulator = 0.0f;
        t.game->Update(c.dt);
        // shakeTime is zeroed before each case and ends equal to the scaled time, so it shows
        // exactly what the simulation was handed.
        EXPECT_EQ(camera.shakeTime, c.scaled);
        // The logic update runs only on time that passes.
        EXPECT_EQ(Run("log.length"), c.scaled > 0.0f ? "1" : "0");
        // NaN never compares equal to itself, so a stored NaN scale is checked with isnan; every
        // other scale must be kept exactly as written.
        if (std::isnan(c.timeScale)) {
            EXPECT_TRUE(std::isnan(t.game->timeScale));
        } else {
            EXPECT_EQ(t.game->timeScale, c.timeScale);
        }
    }
    t.game->timeScale = 1.0f;
    stepAccumulator = 0.0f;
}

} // namespace
} // namespace Trel
