/*
 * Tests a Space's entity bookkeeping and its camera maths. The SpaceWorld fixture builds a
 * TestGame with one space named "main" and resets the global entity id counter, so ids in each
 * test start at 0. Entities are made with CreateEntity and marked dead by Entity::Destroy, but
 * they only leave the space's entities list when the game's Update runs. The camera tests go from
 * a window size through ScreenToWorld or MouseToWorld to world points. The CameraView tests call
 * Camera and ViewExtent directly, without a fixture.
 */
#include "core/camera.h"
#include "core/entity.h"
#include "core/space.h"
#include "game_fixture.h"
#include "graphics/window.h"
#include "input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Trel {
namespace {

struct SpaceWorld : ::testing::Test {
    // Entity ids come from the global nextEntityId, which outlives a single test; resetting it is
    // what lets tests expect names such as unnamed_1 or ids such as 3.
    void SetUp() override { nextEntityId = 0; }

    // Maps each handle to its entity's name, or to "<gone>" when the handle tests false, so one
    // list comparison shows both order and which entities went away.
    std::vector<std::string> Names(const std::vector<Handlet<Entity>>& handles) {
        std::vector<std::string> names;
        for (const Handlet<Entity>& handle : handles)
            names.push_back(handle ? handle->name : "<gone>");
        return names;
    }

    // Swaps in a NullWindow of the given client size; ScreenToWorld and MouseToWorld read the
    // view's shape from the game's window.
    void UseWindow(int width, int height) {
        t.game->window =
            std::make_unique<Window>(std::make_unique<platform::NullWindow>(width, height));
    }

    testing::TestGame t;
    // Member initialisers run before SetUp, so this space already exists when nextEntityId is
    // reset.
    Space& space = t.game->CreateSpace("main");
};

TEST_F(SpaceWorld, EmptyNamesBecomeUnnamedWithTheId) {
    space.CreateEntity("first");
    // The first entity took id 0, so this one is id 1 and its empty name becomes unnamed_1.
    const Handlet<Entity> unnamed = space.CreateEntity("");
    EXPECT_EQ(unnamed->name, "unnamed_1");
    EXPECT_EQ(space.FindEntityByName("unnamed_1"), unnamed);
}

TEST_F(SpaceWorld, TheNameIndexKeepsTheFirstEntityOfANameWhileItLives) {
    const Handlet<Entity> first = space.CreateEntity("twin");
    const Handlet<Entity> second = space.CreateEntity("twin");
    // The index holds one entity per name: the first one made, not the latest.
    EXPECT_EQ(space.FindEntityByName("twin"), first);
    EXPECT_EQ(space.FindEntitiesByName("twin"), (std::vector{first, second}));

    first->Destroy();
    // Once the indexed entity dies the lookup fails, even though the second twin lives on; the
    // list search still finds the survivor.
    EXPECT_FALSE(space.FindEntityByName("twin"));
    EXPECT_EQ(space.FindEntitiesByName("twin"), (std::vector{second}));

    // Destroying the second leaves the (empty) entry alone; a third takes it.
    const Handlet<Entity> third = space.CreateEntity("twin");
    EXPECT_EQ(space.FindEntityByName("twin"), third);
    second->Destroy();
    // Destroying a twin that is not the indexed one leaves the index pointing at the third.
    EXPECT_EQ(space.FindEntityByName("twin"), third);
}

TEST_F(SpaceWorld, ARenamedEntityLeavesTheIndexUnderItsFirstName) {
    const Handlet<Entity> hero = space.CreateEntity("hero");
    hero->name = "villain";
    hero->Destroy();
    // Destroy removes the entry under the name the entity was created with, so a later rename does
    // not leave the old key behind.
    EXPECT_EQ(space.entitiesByName.count("hero"), 0u);
    const Handlet<Entity> next = space.CreateEntity("hero");
    EXPECT_EQ(space.FindEntityByName("hero"), next);
}

TEST_F(SpaceWorld, QueriesListAliveEntitiesInCreationOrder) {
    space.CreateEntity("a");
    const Handlet<Entity> middle = space.CreateEntity("b");
    space.CreateEntity("c");
    middle->Destroy();
    // The destroyed middle entity is skipped at once, before any Update, and a and c keep their
    // order.
    EXPECT_EQ(Names(space.GetAllEntities()), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(space.FindEntitiesByName("b").empty());
    EXPECT_TRUE(space.FindEntitiesByName("nobody").empty());
}

TEST_F(SpaceWorld, ADestroyedEntityStaysWholeUntilTheNextFrameThenLeavesEveryWalk) {
    space.CreateEntity("a");
    Entity& middle = *space.CreateEntity("b");
    space.CreateEntity("c");
    middle.Destroy();
    // Native code still working on the entity when it went reads it as dead.
    EXPECT_FALSE(middle.alive);
    EXPECT_EQ(middle.name, "b");
    // The destroyed entity still occupies the list until the game's Update sweeps it out.
    EXPECT_EQ(space.entities.size(), 3u);
    t.game->Update(0.0f);
    EXPECT_EQ(space.entities.size(), 2u);
    EXPECT_EQ(Names(space.GetAllEntities()), (std::vector<std::string>{"a", "c"}));
    // Ids and creation order go on from where they were.
    EXPECT_EQ(space.CreateEntity("d")->id, 3);
    EXPECT_EQ(Names(space.GetAllEntities()), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(SpaceWorld, HandlesReachTheirEntitiesWhateverTheSpaceGrowsTo) {
    std::vector<Handlet<Entity>> handles;
    // Handles taken early are only checked after all 1100 creations, so any growth of the storage
    // in between must not break them.
    for (int i = 0; i < 1100; ++i)
        handles.push_back(space.CreateEntity("e" + std::to_string(i)));
    for (int i = 0; i < 1100; ++i)
        ASSERT_EQ(handles[static_cast<size_t>(i)]->id, i);
    EXPECT_EQ(space.GetAllEntities().size(), 1100u);
}

// Bullets and sparks: many entities made and gone within a frame or two, a
// few kept among them. What the space holds follows what lives, however many
// it made; the kept ones stay in creation order behind their handles.
TEST_F(SpaceWorld, TheEntityListHoldsRoomForTheLivingNotForEveryEntityMade) {
    // A kept entity together with the id it had when made, so the end of the test can check that
    // its handle still reaches that same entity.
    struct Kept {
        Handlet<Entity> handle;
        int32_t id;
    };
    std::vector<Kept> kept;
    std::vector<Handlet<Entity>> lastFrame;
    for (int frame = 0; frame < 200; ++frame) {
        // Last frame's short-lived entities die at the start of the next frame.
        for (const Handlet<Entity>& gone : lastFrame)
            gone->Destroy();
        lastFrame.clear();
        for (int made = 0; made < 500; ++made) {
            const Handlet<Entity> entity = space.CreateEntity("");
            // Ids 0, 97, 194 and so on up to 99910 are kept: 1031 of the 100000 made.
            if (entity->id % 97 == 0)
                kept.push_back({entity, entity->id});
            else
                lastFrame.push_back(entity);
        }
        t.game->Update(0.0f);
        // Room must stay within four times the kept count plus this frame's 500, so the slots of
        // swept entities are given back rather than piling up over 200 frames.
        ASSERT_LE(space.entities.Room(), 4 * (kept.size() + 500)) << "frame " << frame;
    }
    for (const Handlet<Entity>& gone : lastFrame)
        gone->Destroy();
    t.game->Update(0.0f);
    // 200 frames of 500 entities each.
    EXPECT_EQ(nextEntityId, 100000);
    std::vector<int32_t> expected, found;
    for (const Kept& k : kept) {
        ASSERT_TRUE(k.handle) << k.id;
        EXPECT_EQ(k.handle->id, k.id);
        expected.push_back(k.id);
    }
    for (const Handlet<Entity>& entity : space.GetAllEntities())
        found.push_back(entity->id);
    EXPECT_EQ(found, expected);
    // Once its entity has been swept, a handle tests false.
    EXPECT_FALSE(lastFrame.front());

    // A crowd that came and went leaves no room behind either.
    std::vector<Handlet<Entity>> crowd;
    // 20000 at once is far more than the live count; the checks below require the room to shrink
    // again after the sweep.
    for (int made = 0; made < 20000; ++made)
        crowd.push_back(space.CreateEntity(""));
    for (const Handlet<Entity>& gone : crowd)
        gone->Destroy();
    t.game->Update(0.0f);
    EXPECT_EQ(space.entities.size(), kept.size());
    EXPECT_LE(space.entities.Room(), 4 * kept.size());
    // The counter carries on past the 20000 crowd ids, 100000 + 20000, and the new entity is
    // appended at the end of the list.
    EXPECT_EQ(space.CreateEntity("next")->id, 120000);
    EXPECT_EQ(space.entities.back().name, "next");
}

TEST_F(SpaceWorld, CreateEntityAtStartsWithoutInterpolationFromElsewhere) {
    // An archetype that sets both scale and rotation, stored under the name that CreateEntityAt
    // looks up.
    Archetype tall;
    tall.name = "Tall";
    tall.transform.scale = {2.0f, 3.0f};
    tall.hasScale = true;
    tall.transform.rotation = 1.0f;
    tall.hasRotation = true;
    t.game->archetypes["Tall"] = tall;

    struct Case {
        const char* archetype;
        Vector2 scale;
        float rotation;
    };
    // An empty archetype name falls back to unit scale and no rotation.
    for (const Case& c : {Case{"Tall", {2.0f, 3.0f}, 1.0f}, Case{"", {1.0f, 1.0f}, 0.0f}}) {
        const Entity& made = *space.CreateEntityAt("placed", {4.0f, -2.0f}, c.archetype);
        const Transform& transform = made.transform;
        EXPECT_EQ(made.archetype, c.archetype);
        EXPECT_EQ(transform.translation.x, 4.0f);
        EXPECT_EQ(transform.translation.y, -2.0f);
        EXPECT_EQ(transform.scale.x, c.scale.x);
        EXPECT_EQ(transform.scale.y, c.scale.y);
        EXPECT_EQ(transform.rotation, c.rotation);
        // The previous values equal the current ones, so the first tweened frame draws the entity
        // where it was placed instead of gliding in from elsewhere.
        EXPECT_EQ(transform.previousTranslation.x, 4.0f);
        EXPECT_EQ(transform.previousTranslation.y, -2.0f);
        EXPECT_EQ(transform.previousScale.x, c.scale.x);
        EXPECT_EQ(transform.previousScale.y, c.scale.y);
        EXPECT_EQ(transform.previousRotation, c.rotation);
    }
}

TEST_F(SpaceWorld, ScreenPointsMapThroughTheLiveCamera) {
    struct Case {
        int width, height;
        Vector2 cameraAt;
        float rotation, size;
        Vector2 pixel, world;
    };
    // With size 15 the view is 15 units tall: half-height 7.5 and, at 16:9, half-width 7.5 × 1920
    // / 1080 = 13.333. Pixel y grows downward while world y grows upward. With size 10 and the
    // camera at (5, -2), the top-left pixel maps to (5 - 8.889, -2 + 5).
    const Case cases[] = {
        {1920, 1080, {0, 0}, 0, 15, {960, 540}, {0, 0}},
        {1920, 1080, {0, 0}, 0, 15, {0, 0}, {-13.333333f, 7.5f}},
        {1920, 1080, {0, 0}, 0, 15, {1920, 1080}, {13.333333f, -7.5f}},
        {1920, 1080, {5, -2}, 0, 10, {0, 0}, {5 - 8.888889f, 3}},
        // A quarter turn: the right edge of the screen is up in the world.
        {1920, 1080, {0, 0}, 1.5707964f, 15, {1920, 540}, {0, 13.333333f}},
        // Narrower than 16:9 the view keeps its 16:9 width and shows more
        // height, as drawn.
        {1024, 768, {0, 0}, 0, 15, {512, 384}, {0, 0}},
        {1024, 768, {0, 0}, 0, 15, {0, 0}, {-13.333333f, 10.0f}},
        // Wider: the height stays the camera's size.
        {2560, 1080, {0, 0}, 0, 15, {0, 0}, {-17.777779f, 7.5f}},
        // No client area: every point is the view's centre.
        {0, 0, {3, 4}, 0, 15, {100, 100}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.pixel.x) + "," + std::to_string(c.pixel.y));
        // Each case replaces the window, so no size carries over from the case before.
        UseWindow(c.width, c.height);
        space.camera.transform.translation = c.cameraAt;
        space.camera.transform.rotation = c.rotation;
        space.camera.size = c.size;
        const Vector2 world = ScreenToWorld(space, c.pixel);
        EXPECT_NEAR(world.x, c.world.x, 1e-4);
        EXPECT_NEAR(world.y, c.world.y, 1e-4);
    }
}

TEST_F(SpaceWorld, TheMouseMapsFromThePolledCursor) {
    UseWindow(1920, 1080);
    // Input::cursor is static and shared, so it is saved and put back right after the call.
    const platform::ClientPoint saved = Input::cursor;
    Input::cursor = {0, 1080};
    const Vector2 world = MouseToWorld(space);
    Input::cursor = saved;
    EXPECT_NEAR(world.x, -13.333333f, 1e-4);
    EXPECT_NEAR(world.y, -7.5f, 1e-4);
}

TEST(CameraView, ShakeMovesTurnsAndGrowsTheView) {
    Camera camera;
    camera.transform.translation = {1.0f, 2.0f};
    camera.transform.rotation = 6.2f;
    camera.shakeOffset = {0.5f, -0.25f};
    camera.shakeRotation = 0.1f;
    camera.shakeSize = 1.0f;
    // Translation adds the shake offset, (1 + 0.5, 2 - 0.25). Rotation 6.2 + 0.1 = 6.3 wraps past
    // 2π to about 0.0168. Scale is half of size plus shakeSize, (15 + 1) / 2 = 8, with the default
    // size of 15.
    const Transform view = camera.GetViewTransform();
    EXPECT_EQ(view.translation.x, 1.5f);
    EXPECT_EQ(view.translation.y, 1.75f);
    EXPECT_NEAR(view.rotation, 0.0168138f, 1e-7);
    EXPECT_EQ(view.scale.x, 8.0f);
    EXPECT_EQ(view.scale.y, 8.0f);
}

TEST(CameraView, ExtentFollowsTheRendererOnEveryWindowShape) {
    struct Case {
        float width, height;
        Vector2 extent;
    };
    // At 16:9 or wider, x is the width-to-height ratio and y is 1 (2560 / 1080 = 2.370). Narrower
    // windows keep x at 16/9 and grow y to 16/9 divided by the ratio, which is 3.160 for 1080 ×
    // 1920. A zero side gives the plain 16:9 extent.
    for (const Case& c :
         {Case{1920, 1080, {1.7777778f, 1}}, Case{2560, 1080, {2.3703704f, 1}},
          Case{1024, 768, {1.7777778f, 1.3333334f}}, Case{1080, 1920, {1.7777778f, 3.1604939f}},
          Case{0, 1080, {1.7777778f, 1}}, Case{1920, 0, {1.7777778f, 1}}}) {
        const Vector2 extent = ViewExtent(c.width, c.height);
        EXPECT_FLOAT_EQ(extent.x, c.extent.x) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(extent.y, c.extent.y) << c.width << "x" << c.height;
    }
}

TEST(CameraView, BoxesShowWhileTheirCircleReachesTheView) {
    // A 1 x 1 box on the x axis against a size-15 camera at the origin.
    struct Case {
        float width, height, x;
        bool shows;
    };
    for (const Case& c :
         {Case{1920, 1080, 14, true}, Case{1920, 1080, 16, false},
          // At 4:3 the view is as wide as at 16:9 and taller.
          Case{1024, 768, 14, true}, Case{1024, 768, 17, true}, Case{1024, 768, 18, false}}) {
        // A default Camera sits at the origin with size 15.
        Camera camera;
        EXPECT_EQ(camera.MayShow({c.x, 0}, {1, 1}, c.width, c.height), c.shows)
            << c.width << "x" << c.height << " at " << c.x;
    }
}

} // namespace
} // namespace Trel
