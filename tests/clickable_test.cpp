/*
 * Tests how mouse buttons reach entities and the editor's tools. Clicking runs one game update per
 * Frame on a fake mouse, with the cursor fixed at the window's centre, so moving the camera moves
 * the world point under it. EditorRuns runs whole Game::Run loops and fires actions by how many
 * frames were drawn before the asking one. ClickableObject reads an entity's clickable record from
 * script. Input's button state and ClickResolver's captures are static and outlive a test, so each
 * fixture clears them at both ends.
 */
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "event_fixture.h"
#include "game_fixture.h"
#include "graphics/debug_draw.h"
#include "graphics/sprite.h"
#include "graphics/window.h"
#include "input/click_resolver.h"
#include "input/editor_cursor.h"
#include "input/input.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Trel {
namespace {

using Mouse = platform::MouseFlags;
// The flags are positional: left sets the first, right the second, middle the third, and the last
// two stay false throughout.
constexpr Mouse none{};
constexpr Mouse left{true, false, false, false, false};
constexpr Mouse middle{false, false, true, false, false};
constexpr Mouse right{false, true, false, false, false};

// The space "main" seen through a 1920 x 1080 window with the cursor in its
// centre, so the cursor's world point is wherever the camera looks. Frames
// run the game update on the fake mouse.
struct Clicking : ::testing::Test {
    void SetUp() override {
        // Ids restart, so the order entities are made in is the order of their ids, which the
        // depth tie-break below relies on.
        nextEntityId = 0;
        // Static state, shared by every test; a capture or held button left over would change the
        // next test's first press.
        ClickResolver::ResetCaptures();
        Input::mouseDown = {};
        Input::previousMouseDown = {};
        Input::mouseState = {};
        // No input-mode line: the method stays the keyboard.
        Input::inputMethod = InputMethod::Keyboard;
        previousInputMethod = InputMethod::Keyboard;
        ::testing::internal::CaptureStdout(); // the window's resolution line
        t.game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
        ::testing::internal::GetCapturedStdout();
        t.game->editorCursor = std::make_unique<EditorCursor>();
        // The device and Input's own copy both start at 960, 540, the centre, so reads before the
        // first frame agree with it.
        t.input.devices.cursor = {960, 540};
        Input::cursor = {960, 540};
        // Make adds components by the name "Sprite", which must be registered first.
        Sprite::RegisterType();
        main = &t.game->CreateSpace("main");
    }
    void TearDown() override {
        // The game is shut down before the statics are cleared, so nothing it does on the way out
        // refills them.
        t.game->Shutdown();
        ClickResolver::ResetCaptures();
        Input::cursor = {};
        Input::mouseDown = {};
        Input::previousMouseDown = {};
        Input::mouseState = {};
    }

    // An entity of `space` centred at (x, y), 1 x 1, at a sprite's depth or
    // without a sprite.
    Entity& Make(float x, float y, std::optional<float> depth = {}, Space* space = nullptr) {
        Entity& entity = *(space ? space : main)->CreateEntity("").Get();
        entity.transform.translation = {x, y};
        entity.transform.scale = {1.0f, 1.0f};
        // Without a depth no sprite is added; the depth cases show such an entity ranks as if at
        // depth 1.0.
        if (depth)
            static_cast<Sprite*>(entity.AddComponent("Sprite").Get())->Look().depth = *depth;
        return entity;
    }

    // The camera moves, not the cursor: with the cursor at the centre, (x, y) becomes the world
    // point clicked.
    void PointAt(float x, float y) { main->camera.transform.translation = {x, y}; }

    void Frame(const Mouse& mouse) {
        t.input.devices.mouse = mouse;
        // A zero time step; each call is one poll of the fake mouse.
        t.game->Update(0.0f);
    }

    testing::TestGame t;
    Space* main = nullptr;
};

TEST_F(Clicking, ThePressGoesToTheFrontMostEntityByDepthThenId) {
    struct Case {
        const char* what;
        std::optional<float> first;
        std::optional<float> second;
        int winner; // 0 first, 1 second
    };
    // Both 1 x 1 entities cover the origin, where the cursor points. The smaller depth wins; a
    // sprite-less one loses to 0.9, beats 1.5 and ties 1.0, where the lower id wins.
    const Case cases[] = {
        {"nearer first", 0.5f, 2.0f, 0},
        {"nearer second", 2.0f, 0.5f, 1},
        {"equal depths", 1.0f, 1.0f, 0},
        {"no sprite behind 0.9", {}, 0.9f, 1},
        {"no sprite in front of 1.5", {}, 1.5f, 0},
        {"no sprite ties 1.0 by id", 1.0f, {}, 0},
    };
    for (const Case& c : cases) {
        Entity& first = Make(0.2f, 0.0f, c.first);
        Entity& second = Make(-0.2f, 0.1f, c.second);
        Frame(left);
        const Entity& winner = c.winner == 0 ? first : second;
        const Entity& loser = c.winner == 0 ? second : first;
        EXPECT_EQ(winner.clickable.states[0], ButtonPressed) << c.what;
        EXPECT_EQ(loser.clickable.states[0], ButtonUp) << c.what;
        EXPECT_EQ(ClickResolver::capturedId[0], winner.id) << c.what;
        // Releasing before destroying leaves no capture for the next case.
        Frame(none);
        first.Destroy();
        second.Destroy();
    }
}

TEST_F(Clicking, PressHoldAndReleaseOverTheEntityOrAwayFromIt) {
    struct Case {
        const char* what;
        float releaseAt; // the cursor's x when the button goes up
        int released;
    };
    // The entity's box reaches 0.5 from its centre, so 0.3 is still over it and 3.0 is not.
    for (const Case& c : {Case{"over it", 0.3f, ButtonReleased},
                          Case{"away from it", 3.0f, ButtonReleasedOutside}}) {
        Entity& entity = Make(0.0f, 0.0f);
        std::vector<int> states;
        for (const Mouse& mouse : {left, left, left}) {
            Frame(mouse);
            states.push_back(entity.clickable.states[0]);
        }
        PointAt(c.releaseAt, 0.0f);
        for (const Mouse& mouse : {none, none}) {
            Frame(mouse);
            states.push_back(entity.clickable.states[0]);
        }
        // Three frames down read 1, 2, 2; the first frame up reads the case's released state, the
        // next reads 0.
        EXPECT_EQ(states, (std::vector<int>{1, 2, 2, c.released, 0})) << c.what;
        // Releasing the button ends its capture, over the entity or away from it.
        EXPECT_FALSE(ClickResolver::captured[0]) << c.what;
        PointAt(0.0f, 0.0f);
        entity.Destroy();
    }
}

// A click shorter than a frame (a touchpad tap) goes down and up between two
// polls: the entity still reads it as pressed, then released over it, the
// editor still selects with it and prints the position for it.
TEST_F(Clicking, AClickBetweenTwoFramesIsPressedThenReleasedOverTheEntity) {
    Entity& entity = Make(0.0f, 0.0f);
    testing::ConsoleCapture capture;
    for (const size_t button : {0, 1, 2}) {
        // Set once per button; the third frame reading up shows the flag does not stay set.
        t.input.devices.clicked[button] = true;
        std::vector<int> states;
        for (int frame = 0; frame < 3; ++frame) {
            Frame(none);
            states.push_back(entity.clickable.states[button]);
        }
        EXPECT_EQ(states, (std::vector<int>{ButtonPressed, ButtonReleased, ButtonUp})) << button;
        EXPECT_FALSE(ClickResolver::captured[button]) << button;
    }
    // The left button's tap selected the entity and the right button's printed the cursor's world
    // point, (0, 0).
    EXPECT_EQ(t.game->editorCursor->selectedId, entity.id);
    EXPECT_EQ(capture.console.text, "[9]Mouse position in main space is \n[7]"
                                    "[13]x : 0.0000 \n[7][13]y : 0.0000 \n[7]");
}

TEST_F(Clicking, TheWinnerTakesEveryEntrysStateAndKeepsItAfterTheCursorLeaves) {
    Make(5.0f, 0.0f); // pressed, away from the one under test
    PointAt(5.0f, 0.0f);
    // This press captures the entity at x = 5, so the left button reads as held from the next
    // frame on.
    Frame(left);
    Entity& hovered = Make(0.0f, 0.0f);
    PointAt(0.0f, 0.0f);
    // Held, then with the right button pressed too: the front-most entity
    // reads them though it was never pressed.
    Frame({true, true, false, false, false});
    EXPECT_EQ(hovered.clickable.states[0], ButtonHeld);
    EXPECT_EQ(hovered.clickable.states[1], ButtonPressed);
    // Away from it, the copied held state stays; the right button it
    // captured goes up away from it.
    PointAt(5.0f, 0.0f);
    Frame(left);
    EXPECT_EQ(hovered.clickable.states[0], ButtonHeld);
    EXPECT_EQ(hovered.clickable.states[1], ButtonReleasedOutside);
}

TEST_F(Clicking, OnlyTheSpaceMainIsPointedAt) {
    Space& hud = t.game->CreateSpace("hud");
    // A sprite at depth 0.1, nearer than anything in main, still gets no press because its space
    // is hud.
    Entity& label = Make(0.0f, 0.0f, 0.1f, &hud);
    Frame(left);
    Frame(none);
    EXPECT_EQ(label.clickable.states[0], ButtonUp);
    EXPECT_FALSE(ClickResolver::captured[0]);
}

TEST_F(Clicking, TheEditorDragKeepsTheGrabOffsetAndNeedsTheActiveCursor) {
    for (bool active : {true, false}) {
        t.game->editorCursor->active = active;
        Entity& entity = Make(2.0f, 1.0f);
        // The cursor's world point is 0.4 left of and 0.3 below the centre at (2, 1).
        PointAt(1.6f, 0.7f);
        Frame(left);
        EXPECT_EQ(t.game->editorCursor->selectedId, entity.id);
        PointAt(3.6f, -0.3f);
        Frame(left);
        // Moving the cursor to (3.6, -0.3) keeps that offset: 3.6 + 0.4 = 4.0 and -0.3 + 0.3 =
        // 0.0. An inactive cursor still selects but does not drag.
        const Vector2 expected = active ? Vector2{4.0f, 0.0f} : Vector2{2.0f, 1.0f};
        EXPECT_NEAR(entity.transform.translation.x, expected.x, 1e-5f) << active;
        EXPECT_NEAR(entity.transform.translation.y, expected.y, 1e-5f) << active;
        Frame(none);
        // A press on empty ground selects the last capture again.
        PointAt(50.0f, 50.0f);
        Frame(left);
        Frame(none);
        EXPECT_EQ(t.game->editorCursor->selectedId, entity.id);
        entity.Destroy();
    }
}

TEST_F(Clicking, TheMiddleButtonPansTheMainCameraEveryFrame) {
    struct Case {
        platform::ClientPoint heldAt;
        Vector2 perFrame;
    };
    // From the cursor at the press, 100 pixels right pans 0.1 a frame and 50 pixels down pans
    // -0.05 in y, so a pixel is 0.001 and y is flipped.
    const Case cases[] = {
        {{1060, 540}, {0.1f, 0.0f}},
        {{960, 590}, {0.0f, -0.05f}},
        {{910, 490}, {-0.05f, 0.05f}},
    };
    for (const Case& c : cases) {
        PointAt(0.0f, 0.0f);
        t.input.devices.cursor = {960, 540};
        // The first middle frame is the press that fixes where the pan starts; the two held frames
        // each pan once, hence twice perFrame.
        Frame(middle);
        t.input.devices.cursor = c.heldAt;
        Frame(middle);
        Frame(middle);
        EXPECT_NEAR(main->camera.transform.translation.x, 2 * c.perFrame.x, 1e-5f);
        EXPECT_NEAR(main->camera.transform.translation.y, 2 * c.perFrame.y, 1e-5f);
        Frame(none);
    }
}

// Where the pan started is marked in red while the button is held, active
// cursor or not; it follows the camera, as the start's pixel does.
TEST_F(Clicking, TheHeldMiddleButtonMarksWhereThePanStarted) {
    t.game->debugDraw = std::make_unique<DebugDraw>();
    RenderBuffer& buffer = t.game->WriteBuffer();
    t.input.devices.cursor = {960, 540};
    Frame(middle);
    EXPECT_TRUE(buffer.debugBoxes.empty()) << "pressed, not yet held";
    t.input.devices.cursor = {1060, 540};
    // The first held frame draws before that frame's pan moves the camera; the second draws after
    // one pan of 0.1, and the mark moves with it.
    for (const float cameraX : {0.0f, 0.1f}) {
        buffer.Reset(0);
        Frame(middle);
        ASSERT_EQ(buffer.debugBoxes.size(), 1u);
        const DebugInstance& point = buffer.debugBoxes[0];
        EXPECT_NEAR(point.position.x, cameraX, 1e-5f);
        EXPECT_NEAR(point.position.y, 0.0f, 1e-5f);
        EXPECT_EQ(point.scale.x, 0.1f);
        EXPECT_EQ(point.colour.r, 1.0f);
        EXPECT_EQ(point.colour.g, 0.0f);
        EXPECT_EQ(point.cameraIndex, main->index);
    }
    buffer.Reset(0);
    Frame(none);
    EXPECT_TRUE(buffer.debugBoxes.empty());
}

// The selection shows a red x arrow, a green y arrow, its transform's outline
// in white and a blue centre, only while the cursor is active and the
// selected entity lives.
TEST_F(Clicking, TheSelectionsGizmosNeedTheActiveCursorAndALiveSelection) {
    t.game->debugDraw = std::make_unique<DebugDraw>();
    Space& hud = t.game->CreateSpace("hud");
    // An unselected entity in the same space; the two boxes expected below are only the selected
    // one's outline and centre.
    Make(-3.0f, -3.0f, {}, &hud);
    Entity& entity = Make(2.0f, 1.0f, {}, &hud);
    entity.transform.scale = {3.0f, 2.0f};
    entity.transform.rotation = 0.5f;
    t.game->editorCursor->selectedId = entity.id;
    RenderBuffer& buffer = t.game->WriteBuffer();
    for (const bool active : {false, true}) {
        t.game->editorCursor->active = active;
        buffer.Reset(0);
        Frame(none);
        if (!active) {
            EXPECT_TRUE(buffer.debugLines.empty());
            EXPECT_TRUE(buffer.debugBoxes.empty());
            EXPECT_TRUE(buffer.debugArrowHeads.empty());
            continue;
        }
        ASSERT_EQ(buffer.debugLines.size(), 2u);
        ASSERT_EQ(buffer.debugArrowHeads.size(), 2u);
        ASSERT_EQ(buffer.debugBoxes.size(), 2u);
        const DebugInstance& x = buffer.debugArrowHeads[0];
        const DebugInstance& y = buffer.debugArrowHeads[1];
        // Arrow heads sit one unit from the centre along the world axes: (3, 1) and (2, 2),
        // untouched by the rotation of 0.5 or the scale of 3 x 2.
        EXPECT_NEAR(x.position.x, 3.0f, 1e-5f);
        EXPECT_NEAR(x.position.y, 1.0f, 1e-5f);
        EXPECT_EQ(x.colour.r, 1.0f);
        EXPECT_NEAR(y.position.x, 2.0f, 1e-5f);
        EXPECT_NEAR(y.position.y, 2.0f, 1e-5f);
        EXPECT_EQ(y.colour.g, 1.0f);
        EXPECT_EQ(y.colour.r, 0.0f);
        // The outline takes the transform's position, scale and rotation as they are.
        const DebugInstance& outline = buffer.debugBoxes[0];
        EXPECT_EQ(outline.position.x, 2.0f);
        EXPECT_EQ(outline.scale.x, 3.0f);
        EXPECT_EQ(outline.scale.y, 2.0f);
        EXPECT_EQ(outline.rotation, 0.5f);
        EXPECT_EQ(outline.colour.g, 1.0f);
        const DebugInstance& centre = buffer.debugBoxes[1];
        EXPECT_EQ(centre.position.y, 1.0f);
        EXPECT_EQ(centre.colour.b, 1.0f);
        EXPECT_EQ(centre.colour.r, 0.0f);
        // Gizmos are drawn through the selected entity's space, hud here, not main.
        for (const std::vector<DebugInstance>* list :
             {&buffer.debugLines, &buffer.debugBoxes, &buffer.debugArrowHeads})
            for (const DebugInstance& shape : *list)
                EXPECT_EQ(shape.cameraIndex, hud.index);
    }
    // selectedId still names the dead entity; drawing checks that it lives.
    entity.Destroy();
    buffer.Reset(0);
    Frame(none);
    EXPECT_TRUE(buffer.debugBoxes.empty()) << "the selection is gone";
}

TEST_F(Clicking, ARightClickPrintsTheMouseWorldPosition) {
    testing::ConsoleCapture capture;
    PointAt(1.25f, -3.0f);
    Frame(right);
    // The print follows the press alone, not the held frame.
    Frame(right); // held: printed once
    EXPECT_EQ(capture.console.text, "[9]Mouse position in main space is \n[7]"
                                    "[13]x : 1.2500 \n[7][13]y : -3.0000 \n[7]");
}

TEST_F(Clicking, CreatedEntitiesAreNamedAfterTheirArchetypeAndSelected) {
    t.game->archetypes.emplace("GenericTerrain", Archetype("GenericTerrain"));
    t.game->archetypes.emplace("crate", Archetype("crate"));
    // Terrain is made at the origin whatever the camera shows, named "terrain" with the archetype
    // GenericTerrain.
    const Entity& terrain = *CreateTerrain(*main).Get();
    EXPECT_EQ(terrain.name, "terrain");
    EXPECT_EQ(terrain.archetype, "GenericTerrain");
    EXPECT_EQ(terrain.transform.translation.x, 0.0f);
    PointAt(4.0f, 2.0f);
    EditorCursor& cursor = *t.game->editorCursor;
    const Entity& crate = *cursor.CreateEntityAtMouse(*main, "crate").Get();
    EXPECT_EQ(crate.name, "crate");
    EXPECT_EQ(crate.archetype, "crate");
    EXPECT_NEAR(crate.transform.translation.x, 4.0f, 1e-5f);
    EXPECT_NEAR(crate.transform.translation.y, 2.0f, 1e-5f);
    EXPECT_EQ(cursor.selectedId, crate.id);
    const Entity& plain = *cursor.CreateEntityAtMouse(*main, "").Get();
    // With no archetype the name falls back to "unnamed_" and the entity's id.
    EXPECT_EQ(plain.name, "unnamed_" + std::to_string(plain.id));
    EXPECT_EQ(plain.archetype, "");
    EXPECT_EQ(cursor.selectedId, plain.id);
}

// Whole runs on the fake devices, with actions answering by the number of
// frames drawn before the one that asks.
struct EditorRuns : ::testing::Test {
    void SetUp() override {
        // Tests replace entries of these static maps; the saved copies are put back in TearDown.
        savedSystem = Input::systemActions;
        savedGame = Input::gameActions;
        Input::autoplay = false;
        ClickResolver::ResetCaptures();
    }
    void TearDown() override {
        Input::systemActions = savedSystem;
        Input::gameActions = savedGame;
        Input::mouseDown = {};
        Input::previousMouseDown = {};
        Input::mouseState = {};
        ClickResolver::ResetCaptures();
    }
    // drawn is set by each test's afterFrame, so At({1}) answers true while the frame after the
    // first drawn one asks.
    std::function<bool()> At(std::initializer_list<int> frames) {
        const std::vector<int> when(frames);
        return [this, when] { return std::count(when.begin(), when.end(), drawn) > 0; };
    }

    // The run's console lines stay out of the test's output.
    static void Run(Game& game) {
        ::testing::internal::CaptureStdout();
        game.Run();
        ::testing::internal::GetCapturedStdout();
    }

    ActionMap savedSystem;
    ActionMap savedGame;
    int drawn = 0;
};

TEST_F(EditorRuns, TheConsoleSwitchRunsTheToolsInTheMainSpaceOfADeveloperBuild) {
    for (bool release : {false, true}) {
        testing::TestGame t(release);
        drawn = 0;
        // Frame 1 sets up main, so actions fire from the second frame: the console and terrain
        // there, an entity without archetype next, then the last archetype with a zoom in, then a
        // zoom in and a zoom out.
        Input::systemActions["console"] = At({1});
        Input::systemActions["create_terrain_at_mouse"] = At({1});
        Input::systemActions["create_entity_at_mouse"] = At({2});
        Input::systemActions["create_last_archetype"] = At({3});
        Input::gameActions["zoom_in"] = At({3, 4});
        Input::gameActions["zoom_out"] = At({4});
        std::vector<std::string> names;
        Vector2 terrainAt, mouse;
        int32_t selected = -2;
        float size = 0.0f;
        bool debugDrawing = false;
        t.graphics->afterFrame = [&](int frames) {
            drawn = frames;
            if (frames == 1) {
                Space& main = t.game->CreateSpace("main");
                main.camera.transform.translation = {3.0f, 4.0f};
                // Read before any zoom changes the camera, to match where the terrain went.
                mouse = MouseToWorld(main); // until the zoom
                for (const char* name : {"GenericTerrain", "crate"})
                    t.game->archetypes.emplace(name, Archetype(name));
                t.game->lastArchetype = "crate";
            } else if (frames == 5) {
                Space& main = *t.game->FindSpaceByName("main");
                for (const Handlet<Entity>& entity : main.GetAllEntities())
                    names.push_back(entity->name);
                if (Entity* terrain = main.FindEntityByName("terrain").Get())
                    terrainAt = terrain->transform.translation;
                selected = t.game->editorCursor->selectedId;
                size = main.camera.size;
                debugDrawing = t.game->graphics->debugDrawing;
                t.game->Quit();
            }
        };
        Run(*t.game);
        EXPECT_EQ(debugDrawing, !release);
        if (release) {
            EXPECT_TRUE(names.empty());
            // A release build runs none of the tools, and the camera keeps its size of 15.
            EXPECT_EQ(size, 15.0f);
            continue;
        }
        // Entities in order of creation; the crate, made third, is the one selected.
        EXPECT_EQ(names, (std::vector<std::string>{"terrain", "unnamed_1", "crate"}));
        EXPECT_EQ(terrainAt.x, mouse.x);
        EXPECT_EQ(terrainAt.y, mouse.y);
        EXPECT_EQ(selected, 2);
        // Two zoom-ins and one zoom-out leave the size 0.2 below the release build's 15.
        EXPECT_NEAR(size, 14.8f, 1e-5f);
    }
}

TEST_F(EditorRuns, ACaptureEndsWithItsRun) {
    testing::TestGame t(/*release=*/false);
    // Loading a level after the first frame drawn starts the second run, whose first frame is the
    // third drawn.
    Input::systemActions["load_level"] = At({1});
    int heldState = -1;
    int32_t capturedFirst = -1;
    t.graphics->afterFrame = [&](int frames) {
        drawn = frames;
        // The first frame of each run: entity 0 under the cursor, then away
        // from it, with the left button down from the second frame on.
        if (frames == 1 || frames == 3) {
            Space& main = t.game->CreateSpace("main");
            Entity& entity = *main.CreateEntity("").Get();
            entity.transform.translation = MouseToWorld(main);
            entity.transform.translation.x += frames == 1 ? 0.0f : 100.0f;
            entity.transform.scale = {1.0f, 1.0f};
            t.input.devices.mouse[0] = true;
        } else if (frames == 2) {
            // Read one frame after the first run's press, while the button is down over entity 0.
            capturedFirst = ClickResolver::captured[0] ? ClickResolver::capturedId[0] : -1;
        } else if (frames == 4) {
            // The second run's entity is found by id 0 too; it sits 100 units away from the
            // cursor.
            heldState = t.game->FindEntityByID(0)->clickable.states[0];
            t.game->Quit();
        }
    };
    Run(*t.game);
    EXPECT_EQ(capturedFirst, 0);
    // The first run's capture does not reach the second run's entity, though the button stays
    // down.
    EXPECT_EQ(heldState, ButtonUp);
}

using ClickableObject = testing::EventWorld;

TEST_F(ClickableObject, ScriptsReadTheEntitysRecordWhileTheEntityLives) {
    Entity& entity = NewEntity("button");
    entity.clickable.states = {ButtonPressed, ButtonHeld, ButtonReleased, ButtonReleasedOutside,
                               ButtonUp};
    {
        // The global is set inside an entered scope that closes before the scripts below run.
        ScriptEntry entry(isolate);
        const v8::Local<v8::Context> context = entry.Entered();
        context->Global()
            ->Set(context, ScriptString(isolate, "button"), entity.ScriptObject())
            .Check();
    }
    Run("var c = button.Clickable;");
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"[1, 2, 3, 4, 0].map(function(s, b) { return c.GetMouseState(b, s); }).join()",
         "true,true,true,true,true"},
        {"c.GetMouseState(0, 2)", "false"},
        {"c.GetMouseState('1', '2.7')", "true"},
        {"c.GetMouseState(5, 0) || c.GetMouseState(-1, 0)", "false"},
        {"c === button.Clickable", "true"},
        {"c.GetMouseState.call(button, 0, 1)", "undefined"},
        // The conversion destroys the entity before the record is read.
        {"c.GetMouseState({valueOf: function() { destroy(0); return 0; }}, 1)", "undefined"},
        {"c.GetMouseState(0, 1)", "undefined"},
        {"String(button.Clickable)", "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
}

} // namespace
} // namespace Trel
