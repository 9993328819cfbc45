#include "core/space.h"
#include "data_folder.h"
#include "game_fixture.h"
#include "input/input.h"
#include "recording_console.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace Trel {
namespace {

using testing::AllowedProcessors;
using testing::Count;
using testing::TestGame;

struct ActionTablesReset : ::testing::Test {
    void SetUp() override {
        saved = Input::systemActions;
        Input::systemActions.clear();
        Input::autoplay = false;
    }
    void TearDown() override {
        Input::systemActions = saved;
        Input::autoplay = false;
    }
    ActionMap saved;
};

using RunCycle = ActionTablesReset;

TEST_F(RunCycle, HandOffWritesBuffersInTheOrderOfTheirStamps) {
    TestGame t;
    t.graphics->afterFrame = [&](int frames) {
        if (frames == 7)
            t.game->Quit();
    };
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    EXPECT_EQ(t.graphics->framesDrawnFrom, (std::vector<int>{1, 1, 0, 2, 1, 0, 2}));
}

// A software renderer sizes its pool of drawing threads by the processors
// the thread that makes it may use.
TEST_F(RunCycle, TheGraphicsStartOnEveryProcessorThenTheMainThreadIsPinned) {
    const int allowed = AllowedProcessors();
    TestGame t;
    int duringStart = 0;
    t.graphics->onInitialize = [&] { duringStart = AllowedProcessors(); };
    t.graphics->afterFrame = [&](int) { t.game->Quit(); };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(duringStart, allowed);
    EXPECT_EQ(AllowedProcessors(), 1);
}

// The engine starts no thread of its own (the sound system's among them)
// before the window's start, where SDL may have libdbus fork to launch a
// session bus, or before the graphics', where the graphics card's box is
// forked: a lock such a thread held at the fork would never be released in
// the child, which the game then waits for. On recording graphics only the
// engine's threads are seen; a GL driver starts threads of its own, which
// the box's fork meets all the same.
TEST_F(RunCycle, TheEngineStartsNoThreadBeforeTheWindowAndGraphicsStart) {
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    const auto before = threads();
    TestGame t;
    std::optional<long> atWindow, atGraphics;
    t.onWindow = [&] { atWindow = threads(); };
    t.graphics->onInitialize = [&] { atGraphics = threads(); };
    t.graphics->afterFrame = [&](int) { t.game->Quit(); };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(atWindow, before);
    EXPECT_EQ(atGraphics, before);
}

// The build option is how a developer keeps a window: every frame asks the
// renderer for the mode it names.
TEST_F(RunCycle, TheFullscreenOptionIsTheModeEveryFrameAsksFor) {
    for (const bool fullscreen : {false, true}) {
        TestGame t(true, "/nonexistent-trel-test", fullscreen);
        bool wanted = !fullscreen;
        t.graphics->afterFrame = [&](int) {
            wanted = t.game->graphics->fullscreenWanted;
            t.game->Quit();
        };
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(t.game->Run(), RunResult::Finished);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(wanted, fullscreen);
    }
}

TEST_F(RunCycle, EachFrameDrawsOneCameraViewPerSpaceInSpaceOrder) {
    TestGame t;
    t.graphics->afterFrame = [&](int frames) {
        if (frames == 1) {
            t.game->CreateSpace("main").camera.transform.translation = {3.0f, 4.0f};
            t.game->CreateSpace("hud").camera.size = 10.0f;
        } else {
            t.game->Quit();
        }
    };
    ::testing::internal::CaptureStdout();
    t.game->Run();
    ::testing::internal::GetCapturedStdout();
    const std::vector<Transform>& views = t.graphics->lastCameraViews;
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].translation.x, 3.0f);
    EXPECT_EQ(views[0].translation.y, 4.0f);
    EXPECT_EQ(views[1].scale.x, 5.0f); // half the camera's size
}

TEST_F(RunCycle, LevelChangeFrameIsDrawnAndANewRunFollows) {
    TestGame t(/*release=*/false);
    int frame = 0;
    Input::systemActions["load_level"] = [&] { return frame == 3; };
    t.graphics->afterFrame = [&](int frames) {
        frame = frames;
        if (frames == 5)
            t.game->Quit();
    };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The action answers during frame 3's debug actions: that frame is drawn,
    // then the second run draws frames 4 and 5.
    EXPECT_EQ(t.graphics->framesDrawnFrom.size(), 5u);
    EXPECT_EQ(Count(out, "UPDATE JOINED"), 2);
    EXPECT_EQ(Count(out, "*** HOOK: Game:GameStarted ***"), 2);
    // A level change keeps the loaded content: no second loading screen.
    EXPECT_EQ(t.graphics->loadingDraws, 1);
}

TEST_F(RunCycle, QuitInTheFrameOfALevelChangeEndsTheGame) {
    TestGame t(/*release=*/false);
    Input::systemActions["load_level"] = [] { return true; };
    Input::systemActions["restart"] = [] { return true; };
    t.graphics->afterFrame = [&](int) { t.window->pending.push_back({true, false, true}); };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(t.graphics->framesDrawnFrom.size(), 1u);
    EXPECT_EQ(Count(out, "UPDATE JOINED"), 1);
}

TEST_F(RunCycle, ReleaseLeavesOnlyTheAutoplaySwitchesLive) {
    for (bool release : {true, false}) {
        TestGame t(release);
        for (const char* name :
             {"console", "load_level", "restart", "editor_activate", "editor_save"})
            Input::systemActions[name] = [] { return true; };
        Input::systemActions["autoplay"] = [] { return true; };
        t.graphics->afterFrame = [&](int) { t.game->Quit(); };
        ::testing::internal::CaptureStdout();
        t.game->Run();
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Input::autoplay) << "release " << release;
        EXPECT_EQ(t.game->editMode, !release) << "release " << release;
        EXPECT_EQ(t.game->appliedTitle, release ? "Quorvane" : "Quorvane - LOADING");
        Input::autoplay = false;
    }
}

TEST_F(RunCycle, TheLastShutdownReleasesTheSoundSystem) {
    // A level change keeps the sound system for the next run, without its
    // events; the shutdown after which no run follows releases it, whatever
    // is pending.
    struct Case {
        const char* what;
        int levelChangeFrame; // 0: none
        int quitFrame;
    };
    const Case cases[] = {
        {"quit", 0, 1},
        {"level change, then quit", 1, 2},
        {"level change and quit in one frame", 1, 1},
    };
    for (const Case& c : cases) {
        TestGame t(/*release=*/false);
        const auto sound = std::make_shared<testing::RecordingOutput::Record>();
        int frame = 0;
        bool keptWithoutEvents = false;
        Input::systemActions["load_level"] = [&] { return frame + 1 == c.levelChangeFrame; };
        t.graphics->afterFrame = [&](int frames) {
            frame = frames;
            if (frames == 1) {
                t.game->sound = testing::RecordedSound(sound);
                t.game->sound->CreateEventInstance("event:/Theme", "Player");
            } else {
                keptWithoutEvents = !sound->closed && t.game->sound->events.empty() &&
                                    t.game->sound->instances.empty();
            }
            if (frames == c.quitFrame)
                t.game->Quit();
        };
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(t.game->Run(), RunResult::Finished) << c.what;
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(sound->closed) << c.what;
        EXPECT_EQ(keptWithoutEvents, c.quitFrame == 2) << c.what;
        EXPECT_EQ(t.game->sound, nullptr) << c.what;
    }
}

TEST_F(RunCycle, RestartRedrawsTheLoadingScreenAndReloadsTheCurrentLevel) {
    testing::TempDataFolder data;
    data.AddFile("Levels/SplashScreens.level.json", R"({"spaces": [{"name": "splash"}]})");
    TestGame t(/*release=*/false, data.exeFolder.string());
    int frame = 0;
    Input::systemActions["restart"] = [&] { return frame == 1; };
    t.graphics->afterFrame = [&](int frames) {
        frame = frames;
        if (frames == 3)
            t.game->Quit();
    };
    ::testing::internal::CaptureStdout();
    t.game->Run();
    ::testing::internal::GetCapturedStdout();
    // Each run's start-up draws the loading text once, and its level file
    // moves it once more.
    EXPECT_EQ(t.graphics->loadingDraws, 4);
    EXPECT_EQ(t.game->currentLevel, "SplashScreens");
}

TEST_F(RunCycle, FailedGraphicsStartEndsTheProgramWithAnError) {
    for (const bool noWindow : {false, true}) {
        TestGame t;
        t.graphics->failInitialize = !noWindow;
        t.windowFails = noWindow;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(t.game->Run(), RunResult::InitializeFailed) << noWindow;
        EXPECT_NE(
            ::testing::internal::GetCapturedStdout().find("FAILED TO INITIALIZE GRAPHICS MANAGER"),
            std::string::npos)
            << noWindow;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not start"),
                  std::string::npos);
        EXPECT_EQ(t.game->window, nullptr);
    }
}

TEST_F(RunCycle, AnErrorInTheLoopShutsTheRunDownAndFails) {
    TestGame t;
    t.graphics->afterFrame = [&](int) {
        t.game->CreateSpace("main");
        t.game->CreateSpace("main");
    };
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(t.game->Run(), RunResult::LoopFailed);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "Tried to create a space with the name of an existing space"),
              std::string::npos);
    EXPECT_EQ(Count(out, "UPDATE JOINED"), 1);
    EXPECT_TRUE(t.game->spaces.empty());
}

TEST(Spaces, DestroyingTheFirstRenumbersTheOthers) {
    TestGame t;
    Space& a = t.game->CreateSpace("a");
    Space& b = t.game->CreateSpace("b");
    Space& c = t.game->CreateSpace("c");
    EXPECT_EQ(c.index, 2);
    t.game->QueueSpaceForDestruction(a);
    t.game->DestroyPendingSpaces();
    EXPECT_EQ(b.index, 0);
    EXPECT_EQ(c.index, 1);
    EXPECT_EQ(t.game->FindSpaceByName("a"), nullptr);
    EXPECT_EQ(t.game->FindSpaceByName("c"), &c);
}

TEST(Spaces, PauseAllExceptAnUnknownNamePausesEverySpace) {
    TestGame t;
    Space& a = t.game->CreateSpace("a");
    Space& b = t.game->CreateSpace("b");
    t.game->PauseAllExcept("a");
    EXPECT_FALSE(a.paused);
    EXPECT_TRUE(b.paused);
    t.game->PauseAllExcept("none");
    EXPECT_TRUE(a.paused);
}

} // namespace
} // namespace Trel
