/*
 * Exercises the Trel object that scripts see, by running JavaScript through the fixtures' Run and
 * checking both the returned text and the engine state. Scripts write process-wide values, so
 * GameApi is a ScriptWorld that saves the collision table and restores the sound and input
 * switches around each test. GameApiWorld is an EventWorld with three entities and a second space,
 * used for Connect, DispatchEvent and the find functions. The GameApiRuns tests drive a TestGame's
 * own loop instead. They run scripts from the renderer's afterFrame callback, so level changes and
 * quitting take effect between frames that are actually drawn.
 */
#include "audio/sound_emitter.h"
#include "audio/sound_manager.h"
#include "core/event_system.h"
#include "core/space.h"
#include "data_folder.h"
#include "event_fixture.h"
#include "graphics/graphics_manager.h"
#include "graphics/window.h"
#include "input/input.h"
#include "physics/collision_table.h"
#include "platform/null/null_window.h"
#include "recording_console.h"
#include "script_fixture.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>
#include <string>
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
        // The copy is taken before any script can call SetCollisionTableState, so TearDown can
        // undo every write.
        savedTable = collisionTable;
    }
    // Puts back every switch a test here may flip. A playMusic left false or a gamepad input
    // method would otherwise carry into later tests in the same process.
    void TearDown() override {
        collisionTable = savedTable;
        SoundEmitter::playMusic = true;
        SoundEmitter::playSoundEffects = true;
        Input::inputMethod = InputMethod::Keyboard;
        ScriptWorld::TearDown();
    }
    decltype(collisionTable) savedTable;
};

// The key order is part of what is checked, so adding a member anywhere but the end changes the
// expected string.
TEST_F(GameApi, OffersItsFunctionsAndValuesUnderTheirNamesInOrder) {
    EXPECT_EQ(Run("Object.keys(Trel).join()"),
              "Connect,FindEntityByID,GetCollisionTableState,SetCollisionTableState,"
              "FindEntityByLinkID,GetUniqueIDFromLinkID,CastRay,QuitGame,PauseAllExcept,"
              "UnpauseAll,IsFullScreen,SetFullScreen,CheckInputMethod,PauseAllSounds,"
              "UnpauseAllSounds,FindSpaceByName,GetMousePosition,SetDebugMessageSetting,LoadLevel,"
              "DispatchEvent,timeScale,clientWidth,clientHeight,currentLevel,playMusic,"
              "playSoundEffects,Debugging");
    EXPECT_EQ(Run("Trel.Debugging === true"), "true");
}

// Groups run from 0 to 15. Using 16 or -1 is refused: a refused write returns undefined like a
// good one, and a refused read returns undefined instead of a number. A write fills both (a, b)
// and (b, a), so either order reads the same state.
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
    // Counts the non-zero cells in the whole table. The two writes in range each fill a mirrored
    // pair, (2, 5) with (5, 2) and (15, 0) with (0, 15), which gives 4.
    for (const auto& row : collisionTable)
        for (int32_t state : row)
            set += state != 0;
    EXPECT_EQ(set, 4);
}

TEST_F(GameApi, ReadOnlyValuesIgnoreAssignmentsInStrictModeToo) {
    // clientWidth and clientHeight come from the game's window, so a null window with a set size
    // is installed first.
    t.game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
    t.game->window->width = 1920;
    t.game->window->height = 1080;
    t.game->currentLevel = "Forest";
    // Strict mode makes writes to read-only properties throw, yet the run must still finish and
    // return the old values.
    EXPECT_EQ(Run("'use strict'; Trel.clientWidth = 5; Trel.clientHeight = 6;"
                  "Trel.currentLevel = 'x';"
                  "[Trel.clientWidth, Trel.clientHeight, Trel.currentLevel].join()"),
              "1920,1080,Forest");
}

TEST_F(GameApi, SettableValuesConvertWhatIsAssigned) {
    // timeScale is stored as a float, so 0.1 becomes the nearest single-precision value.
    // JavaScript reads that back as 0.10000000149011612.
    EXPECT_EQ(Run("Trel.timeScale = 0.5; Trel.timeScale"), "0.5");
    // Kept in single precision.
    EXPECT_EQ(Run("Trel.timeScale = 0.1; Trel.timeScale"), "0.10000000149011612");
    EXPECT_FLOAT_EQ(t.game->timeScale, 0.1f);
    // Assigned values are converted by JavaScript truthiness: 0 becomes false and the non-empty
    // string 'yes' becomes true. The write reaches SoundEmitter::playMusic itself.
    EXPECT_EQ(Run("Trel.playMusic = 0; Trel.playSoundEffects = 'yes';"
                  "[Trel.playMusic, Trel.playSoundEffects].join()"),
              "false,true");
    EXPECT_FALSE(SoundEmitter::playMusic);
    // The argument is converted to a number, so '3' stores 3, and a negative value is stored as
    // given.
    EXPECT_EQ(Run("Trel.SetDebugMessageSetting('3')"), "undefined");
    EXPECT_EQ(t.game->debugMessageSetting, 3);
    Run("Trel.SetDebugMessageSetting(-7)");
    EXPECT_EQ(t.game->debugMessageSetting, -7);
}

TEST_F(GameApi, LoadLevelAsksForTheLevelAndLeavesEditMode) {
    t.game->editMode = true;
    // LoadLevel records the request in nextLevel and levelChange and switches edit mode off.
    Run("Trel.LoadLevel('Forest')");
    EXPECT_EQ(t.game->nextLevel, "Forest");
    EXPECT_TRUE(t.game->levelChange);
    EXPECT_FALSE(t.game->editMode);
    // A missing name is converted to a string, so the requested level is literally "undefined".
    Run("Trel.LoadLevel()");
    EXPECT_EQ(t.game->nextLevel, "undefined");
}

TEST_F(GameApi, PauseAllExceptKeepsTheNamedOrTheReceiversSpaceRunning) {
    t.game->CreateSpace("main").CreateEntity("player");
    const int32_t scoreId = t.game->CreateSpace("hud").CreateEntity("score").Get()->id;
    t.game->CreateSpace("menu");
    // A plain object whose owner_id is the score entity's id. It serves as this for the call
    // below, so that call keeps the hud running.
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
    // Each case starts with every space unpaused, so no case depends on the one before. An
    // explicit undefined names no space and pauses all three. With no argument at all, the space
    // of the receiver's owner_id entity is kept running, and an owner_id that matches no entity
    // pauses nothing.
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
    // PauseAllExcept only pauses the other spaces; it never unpauses the one it keeps.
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

// A world of two spaces, "main" with the entities hero (0), crate (1) and a
// destroyed one (2), and "hud"; the script holds their objects.
struct GameApiWorld : testing::EventWorld {
    void SetUp() override {
        EventWorld::SetUp();
        NewEntity("hero");
        NewEntity("crate");
        NewEntity("ghost");
        hud = &t.game->CreateSpace("hud");
        // destroy(2) runs after gone is fetched, so gone is a script object whose entity no longer
        // exists. f is a do-nothing listener and owner is an owner object for entity 0.
        Run("var hero = Trel.FindEntityByID(0), crate = Trel.FindEntityByID(1);"
            "var gone = Trel.FindEntityByID(2); destroy(2);"
            "var owner = {owner_id: 0}; function f() {}");
    }
    Space* hud = nullptr;
};

TEST_F(GameApiWorld, ConnectPutsTheListenerInTheTableTheKindNames) {
    // A "game" connection only needs the target to be an engine object, even one whose entity is
    // destroyed. An "entity" connection needs a live entity. A "space" connection takes a space
    // name fifth and the listener sixth; null means the target's own space. So a space call with
    // five arguments, or with an unknown name, connects nothing. A missing owner connects nothing.
    const struct {
        const char* script;
        const char* table; // "game", "main", "hud", "hero", or null: none gets it
    } cases[] = {
        {"Trel.Connect(owner, 'game', 'e', hero, f)", "game"},
        {"Trel.Connect(owner, 'game', 'e', gone, f)", "game"},
        {"Trel.Connect(owner, 'game', 'e', {}, f)", nullptr},
        {"Trel.Connect(owner, 'entity', 'e', hero, f)", "hero"},
        {"Trel.Connect(owner, 'entity', 'e', gone, f)", nullptr},
        {"Trel.Connect(owner, 'entity', 'e', {}, f)", nullptr},
        {"Trel.Connect(owner, 'space', 'e', hero, 'hud', f)", "hud"},
        {"Trel.Connect(owner, 'space', 'e', gone, 'hud', f)", "hud"},
        {"Trel.Connect(owner, 'space', 'e', hero, null, f)", "main"},
        {"Trel.Connect(owner, 'space', 'e', hero, f)", nullptr},
        {"Trel.Connect(owner, 'space', 'e', gone, f)", nullptr},
        {"Trel.Connect(owner, 'space', 'e', hero, 'nowhere', f)", nullptr},
        {"Trel.Connect(owner, 'space', 'e', {}, 'hud', f)", nullptr},
        {"Trel.Connect(owner, 'spaces', 'e', hero, f)", nullptr},
        {"Trel.Connect(undefined, 'entity', 'e', hero, f)", nullptr},
        {"Trel.Connect(null, 'game', 'e', hero, f)", nullptr},
    };
    // hero's own event system is one of the four tables checked.
    Entity& hero = *t.game->entitiesById.at(0).Get();
    const std::pair<const char*, EventSystem*> tables[] = {{"game", t.game->events.get()},
                                                           {"main", space->events.get()},
                                                           {"hud", hud->events.get()},
                                                           {"hero", hero.events.get()}};
    // Every case starts from empty tables. Connect always returns undefined, and only the named
    // table may end up with one listener for "e".
    for (const auto& c : cases) {
        for (const auto& [name, table] : tables)
            table->Clear();
        EXPECT_EQ(Run(c.script), "undefined") << c.script;
        for (const auto& [name, table] : tables) {
            const bool expected = c.table && std::string(c.table) == name;
            EXPECT_EQ(table->ListenerCount("e"), expected ? 1u : 0u) << c.script << " " << name;
        }
    }
}

TEST_F(GameApiWorld, AConnectThatCannotMakeAListenerNamesTheWrongArgumentAtItsLine) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        // Five arguments where a space's listener needs six.
        {"Trel.Connect(owner, 'space', 'onLogicUpdate', hero, f)",
         "the listener (sixth argument) is undefined, not a function; a \"space\" connection "
         "takes the space's name, or null for the target's own space, fifth and the listener "
         "sixth"},
        {"Trel.Connect(owner, 'entity', 'onHitStart', hero, null, f)",
         "the listener (fifth argument) is null, not a function; an \"entity\" connection takes "
         "the listener fifth"},
        {"Trel.Connect(owner, 'game', 'onWin', hero)",
         "the listener (fifth argument) is undefined, not a function; a \"game\" connection "
         "takes the listener fifth"},
        {"Trel.Connect(owner, 'onLogicUpdate', 'space', hero, null, f)",
         "the kind (second argument) is \"onLogicUpdate\", not \"game\", \"space\" or "
         "\"entity\""},
        {"Trel.Connect('space', 'onLogicUpdate', hero, null, f)",
         "the owner (first argument) is \"space\", not an object"},
        {"Trel.Connect(owner, 'entity', 'e', f, hero)",
         "the target (fourth argument) is a function, not an entity's object"},
        {"Trel.Connect(owner, 'space', 'e', 3, null, f)",
         "the target (fourth argument) is 3, not an entity's object"},
        {"Trel.Connect(owner, 'game', 'e', {}, f)",
         "the target (fourth argument) is an object, not an engine object (an entity's object "
         "will do)"},
        {"Trel.Connect(owner, 'space', 'e', hero, 'hdu', f)",
         "the space's name (fifth argument) \"hdu\" names no space (yet: a level makes its spaces "
         "in the order it lists them)"},
    };
    Entity& hero = *t.game->entitiesById.at(0).Get();
    EventSystem* tables[] = {t.game->events.get(), space->events.get(), hud->events.get(),
                             hero.events.get()};
    for (const auto& c : cases) {
        // Each case gets a fresh capture, so the counts below see only that case's output.
        testing::ConsoleCapture capture;
        capture.console.width = 0;
        EXPECT_EQ(Run(std::string("var a = 1;\n\n") + c.call), "undefined") << c.call;
        const std::string out = testing::Plain(capture.console.text);
        // Exactly one error is printed. Its message names the bad argument and ends by saying
        // nothing was connected, and no table gains a listener for any event the cases use.
        EXPECT_EQ(testing::Count(out, " Error: "), 1) << out;
        EXPECT_NE(out.find(std::string("TypeError: ") + c.message + "; nothing is connected."),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find(std::string("test.js, Line Number 3 : ") + c.call), std::string::npos)
            << out;
        for (EventSystem* table : tables)
            for (const char* event : {"onLogicUpdate", "onHitStart", "onWin", "e"})
                EXPECT_EQ(table->ListenerCount(event), 0u) << c.call;
    }
    // The title names the event, when the third argument is a name.
    testing::ConsoleCapture capture;
    // The first call fails on its listener but has a string third argument, so its title carries
    // the event name. The second call has hero third, so its title is plain Trel.Connect.
    Run("Trel.Connect(owner, 'space', 'onLogicUpdate', hero, f);"
        "Trel.Connect('space', 'onLogicUpdate', hero, null, f)");
    EXPECT_EQ(testing::Count(capture.console.text, " Trel.Connect(onLogicUpdate) Error: "), 1);
    EXPECT_EQ(testing::Count(capture.console.text, " Trel.Connect Error: "), 1);
}

TEST_F(GameApiWorld, AnOwnerWhoseIdDestroysTheTargetEntityAddsNothing) {
    // Reading "owner_id" runs the owner's getter, which ends the entity whose
    // table the listener was meant for.
    EXPECT_EQ(Run("Trel.Connect({get owner_id() { crate.Destroy(); return 0; }}, 'entity', 'e',"
                  " crate, f); typeof crate.name"),
              "undefined");
    // typeof crate.name being undefined shows the getter did destroy crate. The game's, main's and
    // hero's tables must all stay empty.
    EXPECT_EQ(t.game->events->ListenerCount("e"), 0u);
    EXPECT_EQ(space->events->ListenerCount("e"), 0u);
    EXPECT_EQ(t.game->entitiesById.at(0)->events->ListenerCount("e"), 0u);
}

TEST_F(GameApiWorld, GameWideEventsReachTheirListenersAtOnce) {
    Run("Trel.Connect({owner_id: 1, tag: 'g'}, 'game', 'ping', hero, function (e, d) {"
        "  log.push(this.tag + d + (e === crate)); });"
        // A "space" connect without a space name takes the sixth argument,
        // here none: nothing is connected.
        "Trel.Connect(owner, 'space', 'onLogicUpdate', hero, function () { log.push('x'); });");
    // The listener runs with this bound to the owner object and the dispatched data second,
    // undefined when none is given. Its first argument is the object of the owner's entity:
    // owner_id 1 is crate. Both calls have already logged when the script reads the log.
    EXPECT_EQ(Run("Trel.DispatchEvent('ping', 5); Trel.DispatchEvent('ping'); log.join()"),
              "g5true,gundefinedtrue");
    // The log stays at two entries, which confirms the failed "space" Connect left no listener
    // behind.
    Run("dispatch('space', 0, 'onLogicUpdate', 0)");
    EXPECT_EQ(Run("log.length"), "2");
}

TEST_F(GameApiWorld, FindFunctionsGiveEachEntityItsOneObject) {
    t.game->linkIds[40] = 1;
    t.game->linkIds[41] = 2;
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"Trel.FindEntityByID(0) === hero && Trel.FindEntityByID(0) === hero", "true"},
        // No id reads as 0.
        {"Trel.FindEntityByID() === hero", "true"},
        {"hero.mark = 7; Trel.FindEntityByID('0').mark", "7"},
        {"typeof Trel.FindEntityByID(2)", "undefined"},
        {"typeof Trel.FindEntityByID(99)", "undefined"},
        {"Trel.FindEntityByLinkID(40) === crate", "true"},
        {"typeof Trel.FindEntityByLinkID(41)", "undefined"},
        {"typeof Trel.FindEntityByLinkID(1)", "undefined"},
        {"Trel.GetUniqueIDFromLinkID(41)", "2"},
        {"Trel.FindSpaceByName('hud') === Trel.FindSpaceByName('hud')", "true"},
        {"Trel.FindSpaceByName('main') === hero.space", "true"},
        {"typeof Trel.FindSpaceByName('nowhere')", "undefined"},
        {"typeof Trel.FindSpaceByName()", "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script), c.result) << c.script;
}

TEST_F(GameApiWorld, MousePositionIsTheCursorInTheMainSpace) {
    t.game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
    t.game->window->width = 1920;
    t.game->window->height = 1080;
    space->camera.transform.translation = {4.0f, -2.0f};
    const platform::ClientPoint savedCursor = Input::cursor;
    Input::cursor = {1700, 100};
    // MouseToWorld on the main space is the reference. The cursor at (1700, 100) is right of and
    // above the centre of the 1920x1080 window, so the world point lies right of and above the
    // camera at (4, -2).
    const Vector2 expected = MouseToWorld(*space);
    EXPECT_FLOAT_EQ(std::stof(Run("Trel.GetMousePosition().x")), expected.x);
    EXPECT_FLOAT_EQ(std::stof(Run("Trel.GetMousePosition().y")), expected.y);
    EXPECT_GT(expected.x, 4.0f);
    EXPECT_GT(expected.y, -2.0f);
    Input::cursor = savedCursor;
    // With no space named "main" the call returns undefined; the entry is put back afterwards.
    t.game->spacesByName.erase("main");
    EXPECT_EQ(Run("typeof Trel.GetMousePosition()"), "undefined");
    t.game->spacesByName["main"] = space;
}

TEST_F(GameApi, SwitchesReachTheRendererTheSoundAndTheInput) {
    t.game->sound = testing::RecordedSound(std::make_shared<testing::RecordingOutput::Record>());
    t.game->graphics = std::make_unique<GraphicsManager>();
    // Two pauses are undone by one resume.
    Run("Trel.PauseAllSounds(); Trel.PauseAllSounds()");
    EXPECT_TRUE(t.game->sound->paused);
    Run("Trel.UnpauseAllSounds()");
    EXPECT_FALSE(t.game->sound->paused);
    EXPECT_EQ(Run("Trel.SetFullScreen(0); Trel.IsFullScreen()"), "false");
    EXPECT_EQ(Run("Trel.SetFullScreen('yes'); Trel.IsFullScreen()"), "true");
    Input::inputMethod = InputMethod::Gamepad;
    EXPECT_EQ(Run("Trel.CheckInputMethod()"), "1");
}

TEST(GameApiRuns, TheTimeScaleOutlivesALevelChangeAndQuitEndsTheGame) {
    testing::TempDataFolder data;
    data.AddFile("Levels/Forest.level.json", "{}");
    // Release mode and a data folder holding an empty Forest level, so LoadLevel('Forest') has a
    // file to load.
    TestGame t(/*release=*/true, data.exeFolder.string());
    std::string seen;
    // Frame 1 sets the scale and requests Forest, and frame 2 quits and reads both values. "0.5
    // Forest" with exactly two frames drawn shows the scale survived the level change and the loop
    // ended after the frame that quit.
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

TEST(GameApiRuns, QuitInTheFrameOfALevelChangeEndsTheGame) {
    TestGame t;
    // Both requests come in the same frame; the game still finishes, with only that one frame
    // drawn.
    t.graphics->afterFrame = [&](int) {
        RunScript(t.game->isolate, "Trel.LoadLevel('Forest'); Trel.QuitGame()");
    };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(t.graphics->framesDrawnFrom.size(), 1u);
}

} // namespace
} // namespace Trel
