/*
 * Drives RigidBody through whole game frames of a test game and checks motion, pausing, culling,
 * static bodies, time scales, debug outlines, materials and pool reuse, and interpolation between
 * steps. BodyWorld builds a game with a null window and a one-unit image named "block". Make
 * creates initialised bodies, and Frame runs a chosen number of fixed steps from an empty
 * accumulator, so each test controls exactly how many steps run. BodyObject then checks the script
 * side: the body's methods and properties, and how it refuses non-finite values.
 */
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/space.h"
#include "event_fixture.h"
#include "game_fixture.h"
#include "graphics/debug_draw.h"
#include "graphics/sprite.h"
#include "graphics/window.h"
#include "physics/collision_table.h"
#include "physics/rigid_body.h"
#include "platform/null/null_window.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Trel {
namespace {

// The corners run counter-clockwise. MaterialsShapesAndWarnings shows that a clockwise listing is
// warned about.
const std::vector<Vector2> unitBox = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

// Bodies of the space "main" stepped through the game update, with a
// 1920 x 1080 window and a size-15 camera at the origin.
struct BodyWorld : ::testing::Test {
    void SetUp() override {
        // The step accumulator and entity id counter are reset, so each test starts with no
        // leftover time and ids from 0.
        stepAccumulator = 0.0f;
        nextEntityId = 0;
        t.game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
        t.game->window->width = 1920;
        t.game->window->height = 1080;
        RigidBody::RegisterType();
        Sprite::RegisterType();
        // 32 pixels at 32 pixels per unit make the block image one unit square. The sprites in
        // these tests measure it.
        Image block;
        block.name = "block";
        block.width = block.height = 32;
        block.pixelsPerUnit = 32;
        block.uvRight = block.uvBottom = 1;
        t.game->resources->images["block"] = block;
        space = &t.game->CreateSpace("main");
    }

    void TearDown() override {
        // The accumulator is cleared again after shutdown, so no leftover time reaches the next
        // test.
        t.game->Shutdown();
        stepAccumulator = 0.0f;
    }

    // An entity with a body of the given points (a circle for a radius),
    // initialised.
    Entity& Make(const std::string& name, Vector2 at, const std::vector<Vector2>& points = unitBox,
                 float radius = 0, Space* in = nullptr) {
        // When no space is given, the body goes into "main".
        Entity& entity = *(in ? in : space)->CreateEntity(name).Get();
        entity.transform.translation = at;
        Component& body = *entity.AddComponent("RigidBody").Get();
        body.SetPointList("bodyPoints", points);
        body.SetFloat("bodyRadius", radius);
        // The points and radius are set first, so initialisation builds the body's shape from
        // them.
        entity.InitializeComponents();
        return entity;
    }

    static RigidBody& BodyOf(Entity& entity) {
        return static_cast<RigidBody&>(*entity.GetComponent("RigidBody").Get());
    }

    // A frame whose real time is `steps` fixed steps and a little, from an
    // empty accumulator.
    void Frame(int steps) {
        stepAccumulator = 0.0f;
        // Half a step runs no step. The extra 1e-5 keeps n fixed steps of time from rounding to
        // fewer than n.
        t.game->Update(steps == 0 ? fixedStep * 0.5f
                                  : fixedStep * static_cast<float>(steps) + 1e-5f);
    }

    testing::TestGame t;
    Space* space = nullptr;
};

TEST_F(BodyWorld, ImpulsesActOnceAndForcesForEveryStepOfTheirFrame) {
    for (const int steps : {0, 1, 3}) {
        for (const bool force : {false, true}) {
            Entity& entity = Make("mover", {0, 0});
            RigidBody& body = BodyOf(entity);
            body.body.gravityScale = 0;
            if (force)
                body.body.force = {60, 0}; // one unit of speed per step
            else
                body.body.impulse = {1, 0};
            Frame(steps);
            RigidBody& after = BodyOf(entity);
            // A force adds one unit of speed per step for as many steps as the frame runs. An
            // impulse adds one unit only if a step ran; with no step it waits.
            const float expected = force ? static_cast<float>(steps) : (steps ? 1.0f : 0.0f);
            EXPECT_NEAR(after.body.velocity.x, expected, 1e-5)
                << steps << " steps, force " << force;
            EXPECT_EQ(after.body.force.x, 0.0f) << "the frame's end clears forces";
            EXPECT_EQ(after.body.impulse.x, steps || force ? 0.0f : 1.0f)
                << steps << " steps: an impulse waits for a step";
            // The next frame's step neither repeats the force nor the impulse.
            Frame(1);
            EXPECT_NEAR(BodyOf(entity).body.velocity.x, force ? expected : 1.0f, 1e-5);
            // Destroyed, so the next combination starts from a fresh body.
            entity.Destroy();
        }
    }
}

TEST_F(BodyWorld, PausedAndOffScreenBodiesStayPut) {
    Space& other = t.game->CreateSpace("other");
    Entity& paused = Make("paused", {0, 0}, unitBox, 0, &other);
    other.paused = true;
    Entity& away = Make("away", {100, 0});
    // The sprite gives the body something to measure for the off-screen check. At x = 100 it lies
    // outside the camera.
    away.AddComponent("Sprite")->SetString("image", "block");
    away.GetComponent("Sprite")->Initialize();
    Entity& falling = Make("falling", {0, 5});

    Frame(1);
    EXPECT_EQ(paused.transform.translation.y, 0.0f);
    EXPECT_FALSE(paused.transform.hasPrevious) << "a paused body keeps no previous state";
    EXPECT_LT(falling.transform.translation.y, 5.0f);
    // Once its sprite has an image to measure, the step that moves it next
    // finds it off screen.
    Frame(1);
    EXPECT_LT(away.transform.translation.y, 0.0f);
    EXPECT_FALSE(BodyOf(away).body.active);
    const float y = away.transform.translation.y;
    // Three more steps leave the inactive body exactly where it was.
    Frame(3);
    EXPECT_EQ(away.transform.translation.y, y);

    // Back in view, it moves again from the step after the one that sees it.
    away.transform.translation = {0, -3};
    // In the first of the two steps the body is seen in view again; only the second moves it.
    Frame(2);
    EXPECT_TRUE(BodyOf(away).body.active);
    EXPECT_LT(away.transform.translation.y, -3.0f);

    // Unpausing the other space lets its body fall on the next frame.
    other.paused = false;
    Frame(1);
    EXPECT_LT(paused.transform.translation.y, 0.0f);
}

TEST_F(BodyWorld, AStaticBodyKeepsItsPlaceAndFollowsItsPreviousState) {
    Entity& wall = Make("wall", {2, 3});
    BodyOf(wall).body.isStatic = true;
    // The position set after initialisation is kept through the step, and it becomes the previous
    // position too. Gravity gives the static body no speed.
    wall.transform.translation = {4, 5};
    Frame(1);
    EXPECT_EQ(wall.transform.translation.x, 4.0f);
    EXPECT_EQ(wall.transform.translation.y, 5.0f);
    EXPECT_EQ(wall.transform.previousTranslation.x, 4.0f);
    EXPECT_EQ(wall.transform.previousTranslation.y, 5.0f);
    EXPECT_EQ(BodyOf(wall).body.velocity.y, 0.0f);
}

TEST_F(BodyWorld, TimeScaleZeroStopsMotionButNotThePreviousStateOrAnImpulse) {
    Entity& entity = Make("still", {1, 1});
    BodyOf(entity).body.impulse = {2, 0};
    entity.transform.translation = {3, 1};
    t.game->timeScale = 0;
    // With time scale 0 the impulse still becomes velocity (2, 0), but the body does not move and
    // its previous position catches up with the current one.
    Frame(1);
    t.game->timeScale = 1;
    EXPECT_EQ(entity.transform.translation.x, 3.0f);
    EXPECT_EQ(entity.transform.translation.y, 1.0f);
    EXPECT_EQ(entity.transform.previousTranslation.x, 3.0f);
    EXPECT_EQ(BodyOf(entity).body.velocity.x, 2.0f);
    EXPECT_EQ(BodyOf(entity).body.velocity.y, 0.0f);
}

// A time scale that is not a finite positive number stops the bodies as 0
// does; one so large that a step would carry a body beyond the floats leaves
// the body where it was, moving as it was.
TEST_F(BodyWorld, AnUnusableTimeScaleLeavesBodiesFinite) {
    struct Case {
        const char* what;
        float timeScale;
    };
    // 1e38 stands for a scale large enough to carry a body beyond the floats in one step. The
    // other cases are not finite positive numbers.
    const Case cases[] = {{"NaN", std::nanf("")},        {"infinity", INFINITY},
                          {"minus infinity", -INFINITY}, {"negative", -1.0f},
                          {"minus zero", -0.0f},         {"1e38", 1e38f}};
    Entity& entity = Make("still", {1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same entity serves every case, so its speed and place are reset before each one.
        BodyOf(entity).body.velocity = {2, 0};
        entity.transform.translation = {3, 1};
        t.game->timeScale = c.timeScale;
        Frame(1);
        t.game->timeScale = 1;
        EXPECT_EQ(entity.transform.translation.x, 3.0f);
        EXPECT_EQ(entity.transform.translation.y, 1.0f);
        EXPECT_EQ(BodyOf(entity).body.velocity.x, 2.0f);
        EXPECT_EQ(BodyOf(entity).body.velocity.y, 0.0f);
    }
}

// Every step outlines each moving body where it left it: white points at a
// circle's extremes or a polygon's corners, black polygon edges, through the
// camera of the body's space. Static and paused bodies are not outlined.
TEST_F(BodyWorld, EachStepQueuesTheOutlineOfEveryMovingBody) {
    // With a DebugDraw present, each step queues outlines into the write buffer.
    t.game->debugDraw = std::make_unique<DebugDraw>();
    Space& hud = t.game->CreateSpace("hud");
    Space& paused = t.game->CreateSpace("paused");
    paused.paused = true;
    // Radius 0.5 under scale {3, 1} is outlined 1.5 from the centre in all four directions: x -0.5
    // and -3.5, then y 1.5 and -1.5.
    Entity& ball = Make("ball", {-2, 0}, {}, 0.5f);
    ball.transform.scale = {3, 1};
    // The box in "hud" is outlined through camera 1. Scale 2 puts its corners at (1, 0), (3, 0),
    // (3, 2) and (1, 2).
    Entity& box = Make("box", {2, 1}, unitBox, 0, &hud);
    box.transform.scale = {2, 2};
    BodyOf(Make("wall", {0, -3})).body.isStatic = true;
    Make("asleep", {0, 3}, unitBox, 0, &paused);
    // Nothing moves: the outline is where the test put the bodies.
    t.game->timeScale = 0;
    Frame(1);
    t.game->timeScale = 1;

    const RenderBuffer& buffer = t.game->WriteBuffer();
    const auto expect = [](const std::vector<DebugInstance>& queued,
                           const std::vector<DebugInstance>& wanted, const char* what) {
        ASSERT_EQ(queued.size(), wanted.size()) << what;
        for (size_t i = 0; i < wanted.size(); ++i) {
            EXPECT_EQ(queued[i].position.x, wanted[i].position.x) << what << i;
            EXPECT_EQ(queued[i].position.y, wanted[i].position.y) << what << i;
            EXPECT_EQ(queued[i].scale.x, wanted[i].scale.x) << what << i;
            EXPECT_EQ(queued[i].colour.r, wanted[i].colour.r) << what << i;
            EXPECT_EQ(queued[i].colour.a, 1.0f) << what << i;
            EXPECT_EQ(queued[i].cameraIndex, wanted[i].cameraIndex) << what << i;
        }
    };
    const Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    const auto point = [&](float x, float y, int32_t camera) {
        return DebugInstance{{x, y}, {0.1f, 0.1f}, 0, white, camera};
    };
    // Only eight points are expected, so the static wall and the paused body queue nothing, and
    // the circle queues no edges.
    expect(buffer.debugBoxes,
           {point(-0.5f, 0, 0), point(-3.5f, 0, 0), point(-2, 1.5f, 0), point(-2, -1.5f, 0),
            point(1, 0, 1), point(3, 0, 1), point(3, 2, 1), point(1, 2, 1)},
           "points ");
    // Each edge from its corner to the next, the last closing on the first.
    const auto edge = [&](float x, float y) { return DebugInstance{{x, y}, {2, 2}, 0, black, 1}; };
    // Each edge is placed at its midpoint with its length, 2, as its scale. For example, the edge
    // from (1, 0) to (3, 0) is at (2, 0).
    expect(buffer.debugLines, {edge(2, 0), edge(3, 1), edge(2, 2), edge(1, 1)}, "edges ");
    EXPECT_TRUE(buffer.debugArrowHeads.empty());
}

TEST_F(BodyWorld, ABoxFallsOntoTheFloorAndStays) {
    // The floor's top is at y = 0, so a unit box comes to rest with its centre at 0.5 after 300
    // frames.
    Entity& floor = Make("floor", {0, -0.5f}, {{-5, -0.5f}, {5, -0.5f}, {5, 0.5f}, {-5, 0.5f}});
    BodyOf(floor).body.isStatic = true;
    Entity& box = Make("box", {0, 2});
    for (int i = 0; i < 300; ++i)
        Frame(1);
    EXPECT_NEAR(box.transform.translation.y, 0.5f, 0.01f);
    EXPECT_EQ(floor.transform.translation.y, -0.5f);
}

TEST_F(BodyWorld, MaterialsShapesAndWarnings) {
    // The rubber material's values come back as density 2 and as the body's restitution 0.9 and
    // friction 0.1.
    t.game->resources->materials["Rubber"] = {2.0f, 0.9f, 0.1f};
    testing::ConsoleCapture capture;
    Entity& rubber = *space->CreateEntity("rubber").Get();
    Component& made = *rubber.AddComponent("RigidBody").Get();
    made.SetString("material", "Rubber");
    made.SetPointList("bodyPoints", unitBox);
    rubber.transform.scale = {2, 1};
    rubber.InitializeComponents();
    const Body& body = BodyOf(rubber).body;
    EXPECT_EQ(body.restitution, 0.9f);
    EXPECT_EQ(body.friction, 0.1f);
    // Density 2 times area 2, the unit box scaled to 2 × 1, gives mass 4.
    EXPECT_FLOAT_EQ(body.massData.mass, 4.0f);

    Entity& plain = Make("plain", {0, 0}, {}, -2);
    // A negative radius still makes a circle. With no material named, the body takes restitution
    // 0.6 from an entry "" with density 1, and no RigidBody::Initialize warning is written.
    EXPECT_EQ(BodyOf(plain).body.shape->GetType(), ShapeType::Circle) << "any radius but 0";
    EXPECT_EQ(BodyOf(plain).body.restitution, 0.6f);
    ASSERT_TRUE(t.game->resources->materials.count(""));
    EXPECT_EQ(t.game->resources->materials[""].density, 1.0f);
    EXPECT_EQ(capture.console.text.find("RigidBody::Initialize"), std::string::npos);

    std::vector<Vector2> many;
    for (int i = 0; i < 33; ++i)
        many.push_back({std::cos(i * 0.19f), std::sin(i * 0.19f)});
    Make("many", {0, 0}, many);
    // The 33 points are warned about by count, and the entity is named in the warning.
    EXPECT_NE(capture.console.text.find("\"many\" lists 33 body points"), std::string::npos);
    Make("backwards", {0, 0}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_NE(capture.console.text.find("\"backwards\" run clockwise"), std::string::npos);
}

TEST_F(BodyWorld, ASlotReusedByAnotherBodyOwnsItsOwnShape) {
    Entity& first = Make("first", {0, 0});
    Make("second", {5, 0}, {}, 0.5f);
    // Removing the first body frees pool slot 0 while the circle "second" stays.
    first.RemoveComponent("RigidBody");
    // The released slot goes to a new body, with the pool growing past it.
    Entity& third = Make("third", {10, 0}, {}, 1.5f);
    for (int i = 0; i < 40; ++i)
        Make("more" + std::to_string(i), {static_cast<float>(i) * 3, 20});
    // The third body takes slot 0, and 40 more grow the pool past it. It keeps its own circle of
    // radius 1.5, not the freed box, and three steps then run over the whole pool.
    EXPECT_EQ(BodyOf(third).poolIndex, 0);
    EXPECT_EQ(BodyOf(third).body.shape->GetType(), ShapeType::Circle);
    EXPECT_FLOAT_EQ(static_cast<const Circle&>(*BodyOf(third).body.shape).radius, 1.5f);
    Frame(3);
}

TEST_F(BodyWorld, SpritesOfBodiesDrawBetweenTheLastTwoSteps) {
    Entity& entity = Make("mover", {0, 0});
    entity.AddComponent("Sprite")->SetString("image", "block");
    entity.GetComponent("Sprite")->Initialize();
    BodyOf(entity).body.gravityScale = 0;
    BodyOf(entity).body.velocity = {60, 0}; // one unit per step
    // Clearing the accumulator and the write buffer leaves only this frame's time and this sprite.
    stepAccumulator = 0.0f;
    t.game->WriteBuffer().Reset(0);
    // One and a half steps run one step, moving the body from 0 to 1 and leaving half a step. The
    // sprite is therefore drawn halfway, at 0.5 less the image's pivot.
    t.game->Update(fixedStep * 1.5f);
    ASSERT_EQ(t.game->WriteBuffer().sprites.size(), 1u);
    // A step ran (0 to 1) and half a step is left: drawn at 0.5, less the
    // image's pivot.
    EXPECT_NEAR(entity.transform.translation.x, 1.0f, 1e-5);
    const Image& image = t.game->resources->images["block"];
    EXPECT_NEAR(t.game->WriteBuffer().sprites[0].x, 0.5f - image.pivotX, 1e-4);
}

// Bodies reached from script through their entity as `hero`.
struct BodyObject : testing::EventWorld {
    // Registers and binds RigidBody, then makes "hero" with a body and "bare" without one. Both
    // entities' script objects are set as globals of those names, and hero points at the native
    // body for direct checks.
    void SetUp() override {
        EventWorld::SetUp();
        RigidBody::RegisterType();
        RigidBody::BindScript(isolate);
        Entity& entity = NewEntity("hero");
        entity.AddComponent("RigidBody")->SetPointList("bodyPoints", unitBox);
        entity.InitializeComponents();
        hero = &static_cast<RigidBody&>(*entity.GetComponent("RigidBody").Get()).body;
        Entity& bare = NewEntity("bare");
        ScriptEntry entry(isolate);
        const v8::Local<v8::Object> global = entry.Entered()->Global();
        global->Set(entry.Entered(), ScriptString(isolate, "hero"), entity.ScriptObject()).Check();
        global->Set(entry.Entered(), ScriptString(isolate, "bare"), bare.ScriptObject()).Check();
    }
    Body* hero = nullptr;
};

TEST_F(BodyObject, MethodsAndProperties) {
    // Reading hero.RigidBody twice gives the very same object. bare.RigidBody is undefined, so it
    // joins as an empty field.
    EXPECT_EQ(Run("var b = hero.RigidBody; [b === hero.RigidBody, bare.RigidBody, b.IsOnGround(),"
                  " b.GetGroup(), b.static, b.gravityScale, b.velocity.x, b.bodyPoints].join()"),
              "true,,false,0,false,1,0,");
    // The string '4' is taken as a force of 4. Each property set here is checked natively below.
    Run("b.ApplyLinearImpulse(1, 2); b.ApplyLinearImpulse(1); b.ApplyLinearForce(3, '4');"
        "b.SetGroup(7); b.static = true; b.ghost = 1; b.rotationLocked = true;"
        "b.angularVelocity = 2; b.velocity = {x: 5, y: 6}; b.collisionGroup;");
    // A missing argument is not a number: that call is ignored.
    EXPECT_EQ(hero->impulse.x, 1.0f);
    EXPECT_EQ(hero->impulse.y, 2.0f);
    EXPECT_EQ(hero->force.x, 3.0f);
    EXPECT_EQ(hero->force.y, 4.0f);
    EXPECT_EQ(hero->collisionGroup, 7);
    EXPECT_TRUE(hero->isStatic && hero->ghost && hero->rotationLocked);
    EXPECT_EQ(hero->velocity.y, 6.0f);
    EXPECT_EQ(Run("b.GetGroup() + ',' + b.collisionGroup"), "7,7");
    hero->onGround = true;
    EXPECT_EQ(Run("b.IsOnGround()"), "true");
    // Clear zeroes the velocity, angular velocity, impulse and force.
    Run("b.Clear()");
    EXPECT_EQ(hero->velocity.x, 0.0f);
    EXPECT_EQ(hero->angularVelocity, 0.0f);
    EXPECT_EQ(hero->impulse.y, 0.0f);
    EXPECT_EQ(hero->force.x, 0.0f);

    // A body that is gone answers nothing and takes nothing.
    Run("hero.Destroy();");
    // After Destroy, each call returns undefined, so the three join to ",,".
    EXPECT_EQ(Run("[b.IsOnGround(), b.GetGroup(), b.ApplyLinearImpulse(1, 1)].join()"), ",,");
}

TEST_F(BodyObject, ValuesThatAreNotFiniteAreIgnored) {
    testing::ConsoleCapture capture;
    // NaN, Infinity and 'x', which converts to NaN, are each refused with its own "not finite"
    // warning, three in all.
    Run("var b = hero.RigidBody; b.ApplyLinearImpulse(NaN, 1); b.ApplyLinearForce(Infinity, 0);"
        "b.ApplyLinearImpulse('x', 0);");
    EXPECT_EQ(hero->impulse.y, 0.0f);
    EXPECT_EQ(hero->force.x, 0.0f);
    EXPECT_EQ(testing::Count(capture.console.text, "not finite"), 3);

    hero->gravityScale = 0;
    Run("b.velocity = {x: 1, y: 0}; b.angularVelocity = 0.5;");
    hero->gravityScale = 0;
    // A direct step with the finite velocity and angular velocity set, before the non-finite
    // writes are tried.
    static_cast<RigidBody&>(*space->FindEntityByName("hero")->GetComponent("RigidBody").Get())
        .Update(fixedStep);
    // None of these three writes takes, so the next step keeps the earlier values, the position
    // stays finite, and the entity is named in the warning.
    Run("b.velocity.x = NaN; b.angularVelocity = Infinity; b.gravityScale = NaN;");
    RigidBody& body =
        static_cast<RigidBody&>(*space->FindEntityByName("hero")->GetComponent("RigidBody").Get());
    body.Update(fixedStep);
    EXPECT_EQ(hero->velocity.x, 1.0f);
    EXPECT_EQ(hero->angularVelocity, 0.5f);
    EXPECT_EQ(hero->gravityScale, 0.0f);
    EXPECT_TRUE(std::isfinite(body.owner->transform.translation.x));
    EXPECT_NE(capture.console.text.find("\"hero\" was given a value that is not a finite number"),
              std::string::npos);
}

} // namespace
} // namespace Trel
