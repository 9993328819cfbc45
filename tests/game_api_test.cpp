#include "audio/sound_emitter.h"
#include "audio/sound_manager.h"
#include "core/space.h"
#include "graphics/graphics_manager.h"
#include "graphics/window.h"
#include "input/input.h"
#include "physics/collision_table.h"
#include "platform/null/null_window.h"
#include "script_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace Trel {
namespace {

using testing::RunScript;
using testing::ScriptWorld;
using testing::TestGame;

// A script world; the process-wide values scripts set are put back after.
struct GameApi : ScriptWorld {
    void SetUp() override {
        ScriptWorld::SetUp();
        savedTable = collisionTable;
    }
    void TearDown() override {
        collisionTable = savedTable;
        SoundEmitter::playMusic = true;
        SoundEmitter::playSoundEffects = true;
        Input::inputMethod = InputMethod::Keyboard;
        ScriptWorld::TearDown();
    }
    decltype(collisionTable) savedTable;
};

TEST_F(GameApi, OffersItsFunctionsAndValuesUnderTheirNamesInOrder) {
    EXPECT_EQ(Run("Object.keys(Trel).join()"),
              "GetCollisionTableState,SetCollisionTableState,GetUniqueIDFromLinkID,CastRay,"
              "QuitGame,PauseAllExcept,UnpauseAll,IsFullScreen,SetFullScreen,CheckInputMethod,"
              "PauseAllSounds,UnpauseAllSounds,SetDebugMessageSetting,LoadLevel,timeScale,"
              "clientWidth,clientHeight,currentLevel,playMusic,playSoundEffects,Debugging");
    EXPECT_EQ(Run("Trel.Debugging === true"), "true");
}

TEST_F(GameApi, CollisionTableWritesBothOrdersAndRefusesGroupsOutOfRange) {
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"Trel.SetCollisionTableState(2, 5, 1)", "undefined"},
        {"[Trel.GetCollisionTableState(2, 5), Trel.GetCollisionTableState(5, 2)].join()", "1,1"},
        {"Trel.SetCollisionTableState(15, 0, 2); Trel.GetCollisionTableState(0, 15)", "2"},
        {"Trel.SetCollisionTableState(16, 0, 1)", "undefined"},
        {"Trel.SetCollisionTableState(0, -1, 1)", "undefined"},
        {"typeof Trel.GetCollisionTableState(-1, 0)", "undefined"},
        {"typeof Trel.GetCollisionTableState(0, 16)", "undefined"},
        // A missing group reads as 0.
        {"Trel.GetCollisionTableState(0)", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script), c.result) << c.script;
    // Only the three writes in range reached the table.
    int set = 0;
    for (const auto& row : collisionTable)
        for (int32_t state : row)
            set += state != 0;
    EXPECT_EQ(set, 4);
}

TEST_F(GameApi, ReadOnlyValuesIgnoreAssignmentsInStrictModeToo) {
    t.game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
    t.game->window->width = 1920;
    t.game->window->height = 1080;
    t.game->currentLevel = "Forest";
    EXPECT_EQ(Run("'use strict'; Trel.clientWidth = 5; Trel.clientHeight = 6;"
                  "Trel.currentLevel = 'x';"
                  "[Trel.clientWidth, Trel.clientHeight, Trel.currentLevel].join()"),
              "1920,1080,Forest");
}

TEST_F(GameApi, SettableValuesConvertWhatIsAssigned) {
    EXPECT_EQ(Run("Trel.timeScale = 0.5; Trel.timeScale"), "0.5");
    // Kept in single precision.
    EXPECT_EQ(Run("Trel.timeScale = 0.1; Trel.timeScale"), "0.10000000149011612");
    EXPECT_FLOAT_EQ(t.game->timeScale, 0.1f);
    EXPECT_EQ(Run("Trel.playMusic = 0; Trel.playSoundEffects = 'yes';"
                  "[Trel.playMusic, Trel.playSoundEffects].join()"),
              "false,true");
    EXPECT_FALSE(SoundEmitter::playMusic);
    EXPECT_EQ(Run("Trel.SetDebugMessageSetting('3')"), "undefined");
    EXPECT_EQ(t.game->debugMessageSetting, 3);
    Run("Trel.SetDebugMessageSetting(-7)");
    EXPECT_EQ(t.game->debugMessageSetting, -7);
}

TEST_F(GameApi, LoadLevelAsksForTheLevelAndLeavesEditMode) {
    t.game->editMode = true;
    Run("Trel.LoadLevel('Forest')");
    EXPECT_EQ(t.game->nextLevel, "Forest");
    EXPECT_TRUE(t.game->levelChange);
    EXPECT_FALSE(t.game->editMode);
    Run("Trel.LoadLevel()");
    EXPECT_EQ(t.game->nextLevel, "undefined");
}

TEST_F(GameApi, PauseAllExceptKeepsTheNamedOrTheReceiversSpaceRunning) {
    t.game->CreateSpace("main").CreateEntity("player");
    const int32_t scoreId = t.game->CreateSpace("hud").CreateEntity("score").Get()->id;
    t.game->CreateSpace("menu");
    const std::string receiver = "{owner_id: " + std::to_string(scoreId) + "}";
    const struct {
        std::string script;
        std::vector<bool> paused; // main, hud, menu
    } cases[] = {
        {"Trel.PauseAllExcept('main')", {false, true, true}},
        {"Trel.PauseAllExcept(undefined)", {true, true, true}},
        // Without a name, the space of the receiver's "owner_id" entity.
        {"Trel.PauseAllExcept.call(" + receiver + ")", {true, false, true}},
        {"Trel.PauseAllExcept.call({owner_id: 99999})", {false, false, false}},
        {"Trel.PauseAllExcept('main'); Trel.UnpauseAll()", {false, false, false}},
    };
    for (const auto& c : cases) {
        for (Space& space : t.game->spaces)
            space.paused = false;
        Run(c.script);
        std::vector<bool> paused;
        for (const Space& space : t.game->spaces)
            paused.push_back(space.paused);
        EXPECT_EQ(paused, c.paused) << c.script;
    }
    // A space already paused under the kept name stays paused.
    t.game->FindSpaceByName("main")->paused = true;
    Run("Trel.PauseAllExcept('main')");
    EXPECT_TRUE(t.game->FindSpaceByName("main")->paused);
}

TEST_F(GameApi, LinkIdsAndTheRayOfAnEmptyWorld) {
    t.game->linkIds[7] = 3;
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"Trel.GetUniqueIDFromLinkID(7)", "3"},
        {"Trel.GetUniqueIDFromLinkID(8)", "0"},
        {"JSON.stringify(Trel.CastRay({x: 0, y: 0}, {x: 1, y: 0}, 10))", "[0]"},
        {"JSON.stringify(Trel.CastRay({}, {y: 2}, 0))", "[0]"},
        {"typeof Trel.CastRay(undefined, {x: 1, y: 0}, 10)", "undefined"},
        {"typeof Trel.CastRay({x: 0, y: 0}, null, 10)", "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script), c.result) << c.script;
}

class RecordingSound : public SoundManager {
  public:
    explicit RecordingSound(std::vector<bool>& calls) : calls_(calls) {}
    void SetPaused(bool paused) override { calls_.push_back(paused); }

  private:
    std::vector<bool>& calls_;
};

TEST_F(GameApi, SwitchesReachTheRendererTheSoundAndTheInput) {
    std::vector<bool> pauses;
    t.game->sound = std::make_unique<RecordingSound>(pauses);
    t.game->graphics = std::make_unique<GraphicsManager>();
    Run("Trel.PauseAllSounds(); Trel.PauseAllSounds(); Trel.UnpauseAllSounds()");
    EXPECT_EQ(pauses, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Run("Trel.SetFullScreen(0); Trel.IsFullScreen()"), "false");
    EXPECT_EQ(Run("Trel.SetFullScreen('yes'); Trel.IsFullScreen()"), "true");
    Input::inputMethod = InputMethod::Gamepad;
    EXPECT_EQ(Run("Trel.CheckInputMethod()"), "1");
}

TEST(GameApiRuns, TheTimeScaleOutlivesALevelChangeAndQuitEndsTheGame) {
    TestGame t;
    std::string seen;
    t.graphics->afterFrame = [&](int frames) {
        if (frames == 1)
            RunScript(t.game->isolate, "Trel.timeScale = 0.5; Trel.LoadLevel('Forest')");
        else
            seen = RunScript(t.game->isolate,
                             "Trel.QuitGame(); Trel.timeScale + ' ' + Trel.currentLevel");
    };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(seen, "0.5 Forest");
    EXPECT_EQ(t.graphics->framesDrawnFrom.size(), 2u);
}

} // namespace
} // namespace Trel
