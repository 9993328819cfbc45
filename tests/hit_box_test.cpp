/*
 * Checks hit box geometry first: each case places two boxes with PlaceHitBox and compares
 * HitBoxesOverlap with the wanted answer. The HitWorld fixture then runs HitBoxManager through the
 * game update and checks the script's onHit log for Start, Persist and End per side. AllPairsHits
 * is a brute-force reference, one vector per pool slot, that the scene test compares with each
 * manager's frameHits. Further tests check that one script object lasts from Start to End, that
 * paused managers stay silent, that handlers removing their own manager cut its events short, and
 * the debug outlines that tests queue.
 */
#include "core/animation.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/space.h"
#include "core/transform.h"
#include "graphics/animator.h"
#include "graphics/debug_draw.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_buffer.h"
#include "physics/hit_box_manager.h"
#include "record_event_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace Trel {
namespace {

// A rectangle keeps its half-extents in the two size fields.
HitBox Rect(Vector2 offset, Vector2 half, int32_t kind = 0) {
    return {kind, HitBox::rectangle, offset, half.x, half.y};
}
// A circle keeps its radius in the first size field and zero in the second.
HitBox Circle(Vector2 offset, float radius, int32_t kind = 0) {
    return {kind, HitBox::circle, offset, radius, 0.0f};
}

// Only translation and scale are set, so rotation keeps the Transform default.
PlacedHitBox Placed(const HitBox& box, Vector2 at, Vector2 scale = {1, 1}) {
    Transform transform;
    transform.translation = at;
    transform.scale = scale;
    return PlaceHitBox(box, transform);
}

TEST(HitBoxes, Overlaps) {
    const HitBox unitRect = Rect({0, 0}, {1, 1});
    const HitBox unitCircle = Circle({0, 0}, 1);
    struct Case {
        const char* what;
        PlacedHitBox a, b;
        bool hit;
    };
    const Case cases[] = {
        {"touching rectangles", Placed(unitRect, {0, 0}), Placed(unitRect, {2, 0}), true},
        {"rectangles apart", Placed(unitRect, {0, 0}), Placed(unitRect, {2.01f, 0}), false},
        {"rectangles touching above", Placed(unitRect, {0, 0}), Placed(unitRect, {0.5f, 2}), true},
        {"circles touching", Placed(unitCircle, {0, 0}), Placed(unitCircle, {2, 0}), true},
        {"circles apart", Placed(unitCircle, {0, 0}), Placed(unitCircle, {2.01f, 0}), false},
        {"circles off each other's diagonal", Placed(unitCircle, {0, 0}),
         Placed(unitCircle, {1.5f, 1.5f}), false},
        // A circle meets a rectangle as its square, past the corner too.
        {"circle past a corner", Placed(unitRect, {0, 0}),
         Placed(Circle({0, 0}, 0.5f), {1.4f, 1.4f}), true},
        {"rectangle past a circle's corner", Placed(Circle({0, 0}, 0.5f), {1.4f, 1.4f}),
         Placed(unitRect, {0, 0}), true},
        {"circle beyond the corner", Placed(unitRect, {0, 0}),
         Placed(Circle({0, 0}, 0.5f), {1.6f, 1.6f}), false},
        // The offset follows the scale's sign, the size its size.
        {"mirrored offset", Placed(Rect({1, 0}, {0.25f, 0.25f}), {0, 0}, {-1, 1}),
         Placed(unitRect, {-2, 0}), true},
        {"mirrored size", Placed(Rect({0, 0}, {1, 1}), {0, 0}, {-2, -1}), Placed(unitRect, {3, 0}),
         true},
        {"mirrored radius", Placed(unitCircle, {0, 0}, {-2, 1}), Placed(unitCircle, {3, 0}), true},
        {"scaled radius", Placed(unitCircle, {0, 0}, {0.5f, 4}), Placed(unitCircle, {0, 1.6f}),
         false},
        {"a place that is no number", Placed(unitRect, {NAN, 0}), Placed(unitRect, {0, 0}), false},
        // A box that is not finite would reach every other: it meets nothing.
        {"an endless rectangle", Placed(Rect({0, 0}, {INFINITY, 1}), {0, 0}),
         Placed(unitRect, {0, 0}), false},
        {"a rectangle scaled past what a float holds",
         Placed(Rect({0, 0}, {2, 1}), {0, 0}, {3e38f, 1}), Placed(unitRect, {5, 0}), false},
        {"an endless circle", Placed(unitCircle, {0, 0}, {-INFINITY, 1}), Placed(unitRect, {0, 0}),
         false},
        {"a circle at infinity", Placed(unitCircle, {INFINITY, 0}),
         Placed(unitCircle, {INFINITY, 0}), false},
        {"a size that is no number", Placed(Circle({0, 0}, NAN), {0, 0}),
         Placed(unitCircle, {0, 0}), false},
        {"1e38 reaches far", Placed(Rect({0, 0}, {1e38f, 1}), {0, 0}), Placed(unitRect, {1e37f, 0}),
         true},
        {"1e38 circles", Placed(Circle({0, 0}, 1e38f), {0, 0}), Placed(unitCircle, {1e37f, 0}),
         true},
        {"1e-38 overlapping", Placed(Rect({0, 0}, {1e-38f, 1e-38f}), {0, 0}),
         Placed(Rect({0, 0}, {1e-38f, 1e-38f}), {1e-38f, 0}), true},
        {"-0 scale", Placed(unitRect, {0, 0}, {-0.0f, -0.0f}), Placed(unitRect, {1, 0}), true},
        {"a negative size is its size", Placed(Rect({0, 0}, {-1, -1}), {0, 0}),
         Placed(unitRect, {2, 0}), true},
    };
    // Each row streams its name so a failure says which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(HitBoxesOverlap(c.a, c.b), c.hit) << c.what;
}

// What a test of every box of every live manager against every other's
// records, each hit once, in the order of the tests.
std::vector<std::vector<Hit>> AllPairsHits() {
    std::vector<std::vector<Hit>> hits;
    for (const HitBoxManager& manager : HitBoxManager::Pool()) {
        // Each slot gets its vector before the liveness check, so index i always matches pool slot
        // i, dead or not.
        std::vector<Hit>& mine = hits.emplace_back();
        // A manager that is not alive or has lost its owner records nothing.
        const Entity* entity = manager.alive ? manager.owner.Get() : nullptr;
        if (!entity)
            continue;
        for (const HitBoxManager& other : HitBoxManager::Pool()) {
            const Entity* otherEntity = other.alive ? other.owner.Get() : nullptr;
            if (&other == &manager || !otherEntity)
                continue;
            for (const HitBox& a : manager.boxes) {
                for (const HitBox& b : other.boxes) {
                    // A hit is keyed by the other entity's id and the two kinds, so several box
                    // pairs of the same kinds make one entry.
                    const Hit hit{otherEntity->id, a.kind, b.kind};
                    // The find keeps the first occurrence, so entries stay in the order the pairs
                    // were first found.
                    if (HitBoxesOverlap(PlaceHitBox(a, entity->transform),
                                        PlaceHitBox(b, otherEntity->transform)) &&
                        std::find(mine.begin(), mine.end(), hit) == mine.end())
                        mine.push_back(hit);
                }
            }
        }
    }
    return hits;
}

// Managers moved through the game update: each tick is a frame.
struct HitWorld : testing::RecordEventWorld {
    void SetUp() override {
        RecordEventWorld::SetUp();
        HitBoxManager::RegisterType();
        rebuiltType = "HitBoxManager";
        // logAll makes each entity log its hit events, with the other's name and the two kinds
        // joined by spaces. The expected logs read as tick, entity, phase, then those three
        // fields.
        Run("function logAll(name) {"
            "  logEvents(name, 'onHit', function (hit) {"
            "    return [named(hit.otherEntity), hit.myType, hit.otherType].join(' '); }); }");
    }

    Entity& Make(const std::string& name, Vector2 at, const std::vector<HitBox>& boxes,
                 Space* in = nullptr) {
        // Without a space the entity goes into the fixture's default space.
        Entity& entity = *(in ? in : space)->CreateEntity(name).Get();
        entity.transform.translation = at;
        entity.AddComponent("HitBoxManager");
        entity.InitializeComponents();
        // The boxes are assigned after the components initialize.
        ManagerOf(entity).boxes = boxes;
        Name(entity);
        return entity;
    }

    static HitBoxManager& ManagerOf(Entity& entity) {
        // This assumes the entity has a HitBoxManager; the cast is unchecked.
        return static_cast<HitBoxManager&>(*entity.GetComponent("HitBoxManager").Get());
    }

    void Frames(int count) {
        // Each tick runs one full game update of fixedStep.
        Ticks(count, [this] { t.game->Update(fixedStep); });
    }

    // A new manager has no boxes.
    Component& Rebuild(Entity& entity) override { return *entity.AddComponent("HitBoxManager"); }
};

TEST_F(HitWorld, DamageAgainstBodyHitsBothSidesInTheFrameOfTheOverlap) {
    // Two damage boxes reach the victim's body: still one hit per side.
    Make(
        "attacker", {0, 0},
        {Rect({1, 0}, {0.5f, 0.5f}, 2), Rect({1, 0.2f}, {0.5f, 0.5f}, 2), Circle({0, 0}, 0.5f, 1)});
    // The damage rectangles span x 0.5 to 1.5 and the victim's circle spans 1 to 2, so they meet.
    // The attacker's body circle ends at 0.5 and reaches nothing.
    Entity& victim = Make("victim", {1.5f, 0}, {Circle({0, 0}, 0.5f, 1)});
    Run("logAll('attacker'); logAll('victim');");
    // The first frame of the overlap logs Start on both sides and the second logs Persist.
    Frames(2);
    EXPECT_EQ(Log(), "1 attacker Start victim 2 1\n1 victim Start attacker 1 2\n"
                     "2 attacker Persist victim 2 1\n2 victim Persist attacker 1 2");

    // New boxes of the same kinds go on with the same hit; other kinds
    // make another one.
    ManagerOf(victim).boxes = {Rect({0, 0}, {0.4f, 0.4f}, 1), Rect({0, 0}, {0.4f, 0.4f}, 3)};
    Frames(1);
    // The kind 1 rectangle keeps the victim hit going; kind 3 adds a second hit whose Start is
    // listed ahead of the Persist.
    EXPECT_EQ(Log(), "3 attacker Start victim 2 3\n3 attacker Persist victim 2 1\n"
                     "3 victim Start attacker 3 2\n3 victim Persist attacker 1 2");
    victim.transform.translation = {5, 0};
    // Both hits end in the first frame apart; the second frame adds no lines.
    Frames(2);
    EXPECT_EQ(Log(), "4 attacker End victim 2 1\n4 attacker End victim 2 3\n"
                     "4 victim End attacker 1 2\n4 victim End attacker 3 2");
}

// The frame's animators run before its hit test: a box that a frame change
// brings hits in that very frame, not one frame late.
TEST_F(HitWorld, ABoxTheAnimatorBringsHitsInTheFrameItComes) {
    Animator::RegisterType();
    Animation swing;
    swing.name = "Swing";
    swing.frames.resize(2);
    swing.frames[0].duration = 0.05f;
    // Frame 0 has no boxes and lasts 0.05 s; frame 1 brings the damage box and lasts long enough
    // to stay for the rest of the test.
    swing.frames[1].duration = 10.0f;
    AnimationHitBox reach;
    reach.type = AnimationHitBox::damage;
    reach.center = {1, 0};
    reach.scale = {1, 1};
    swing.frames[1].hitboxes = {reach};
    t.game->resources->animations["Swing"] = swing;
    Entity& attacker = NewEntity("attacker");
    attacker.AddComponent("HitBoxManager");
    attacker.AddComponent("Animator")->SetString("defaultAnimation", "Swing");
    attacker.InitializeComponents();
    Name(attacker);
    // The victim's circle at 1.5 with radius 0.5 meets a box centred at x = 1.
    Make("victim", {1.5f, 0}, {Circle({0, 0}, 0.5f, 1)});
    Run("logAll('attacker'); logAll('victim');");
    int shownAt = 0;
    // Each step advances one frame and stops at the first frame in which the manager holds boxes.
    for (int frame = 1; frame <= 10 && shownAt == 0; ++frame) {
        Frames(1);
        if (!ManagerOf(attacker).boxes.empty())
            shownAt = frame;
    }
    ASSERT_GT(shownAt, 1) << "the first frame has no box";
    const std::string tick = std::to_string(shownAt);
    // A damage box shows up as kind 2 against the victim's body kind 1, and both Starts carry the
    // frame the box appeared.
    EXPECT_EQ(Log(), tick + " attacker Start victim 2 1\n" + tick + " victim Start attacker 1 2");
}

TEST_F(HitWorld, TheFramesHitsAreThoseOfTestingEveryPairInTheirOrder) {
    // Crowds on a coarse grid, so that boxes touch, cross cells and repeat
    // each other's kinds, small and large; piles of managers on one point; a few managers
    // stacking many boxes of many kinds on one point. Scales mirror, shrink
    // and grow; a few managers are gone or hold nothing; some boxes reach
    // across the crowd or past what a float holds.
    enum Layout { grid, farGrid, crowd, pile, stack, layouts };
    // A fixed seed makes every scene the same on each run.
    std::mt19937 random(38);
    // The result lies in 0 to below - 1.
    const auto pick = [&](int below) { return static_cast<int>(random() % below); };
    for (int scene = 0; scene < 25; ++scene) {
        SCOPED_TRACE(scene);
        // The scenes cycle through the five layouts, five times each.
        const auto layout = static_cast<Layout>(scene % layouts);
        const int managers = layout == stack ? 8 : layout == crowd ? 400 : 60;
        // Grid positions step by 0.5, from 0 to 0.5 * (places - 1).
        const int places = layout == crowd ? 40 : 12;
        const auto named = [&](int n) { return space->FindEntityByName("e" + std::to_string(n)); };
        for (int n = 0; n < managers; ++n) {
            std::vector<HitBox> boxes;
            // In a pile every manager has a box, so that one may meet all.
            const int count = layout == stack  ? 1 + pick(40)
                              : layout == pile ? 1 + pick(3)
                                               : pick(4);
            for (int k = count; k > 0; --k) {
                // Offsets are -0.5, 0 or 0.5 on each axis.
                const Vector2 offset{0.5f * pick(3) - 0.5f, 0.5f * pick(3) - 0.5f};
                // Sizes run from 0.25 to 1 in quarters.
                const float size = 0.25f * (1 + pick(4));
                // Stacks use six kinds and the rest use three.
                const int32_t kind = pick(layout == stack ? 6 : 3);
                boxes.push_back(pick(2) ? Rect(offset, {size, 0.25f * (1 + pick(4))}, kind)
                                        : Circle(offset, size, kind));
            }
            // About one manager in twenty gets a bar 60 wide that crosses the whole grid.
            if (pick(20) == 0)
                boxes.push_back(Rect({0, 0}, {30, 0.5f}, pick(3)));
            // The far grid adds 1e4 to y, where float steps are coarser than near zero.
            Vector2 at{0.5f * pick(places), 0.5f * pick(places) + (layout == farGrid ? 1e4f : 0)};
            // Piles and stacks put every manager at x 3, 3.01 or 3.02, y 3.
            if (layout == pile || layout == stack)
                at = {3 + 0.01f * pick(3), 3};
            if (pick(30) == 0) {
                // Its box's bounds reach past the largest float.
                at.x = 3e38f;
                // A half-width of 3e38 at x = 3e38 gives a right edge of 6e38, past the float
                // range.
                boxes.push_back(Rect({0, 0}, {3e38f, 1}, 1));
            }
            Entity& entity = Make("e" + std::to_string(n), at, boxes);
            const float scales[] = {1, -1, 0.5f, 2, 0};
            // A zero in the scales collapses a box along that axis.
            entity.transform.scale = {scales[pick(5)], scales[pick(5)]};
        }
        for (int k = 0; k < 5; ++k) {
            // The picks may repeat, so up to five entities go, which the comparison must also
            // cover.
            if (Entity* gone = named(pick(managers)).Get())
                gone->Destroy();
        }
        // One detection pass runs directly, outside the game update.
        HitBoxManager::DetectHits();
        const std::vector<std::vector<Hit>> wanted = AllPairsHits();
        size_t hits = 0;
        for (const std::vector<Hit>& some : wanted)
            hits += some.size();
        // A scene without hits would pass trivially, so it is rejected.
        EXPECT_GT(hits, 0u) << "a scene without hits shows nothing";
        // The slot advances for every pool entry, matching the per-slot vectors of AllPairsHits.
        size_t slot = 0;
        for (const HitBoxManager& manager : HitBoxManager::Pool()) {
            if (manager.alive && manager.owner.Get()) {
                // The comparison covers order as well as content.
                const std::vector<Hit> found(manager.frameHits.begin(), manager.frameHits.end());
                EXPECT_EQ(found, wanted[slot]) << "slot " << slot;
            }
            ++slot;
        }
        // Clearing the scene keeps the next scene's names e0, e1 and so on from finding this
        // scene's entities.
        for (int n = 0; n < managers; ++n) {
            if (Entity* entity = named(n).Get())
                entity->Destroy();
        }
    }
}

TEST_F(HitWorld, OneHitIsOneObjectFromStartToEnd) {
    Make("attacker", {0, 0}, {Rect({0, 0}, {1, 1}, 2)});
    Entity& victim = Make("victim", {1, 0}, {Rect({0, 0}, {1, 1}, 1)});
    // The Start handler stamps the hit object with the tick and keeps it; the later handlers
    // report the stamp and whether they got the very same object.
    Run("var kept = null;"
        "listen('attacker', 'onHitStart', function (self, hit) { hit.mark = tick; kept = hit; });"
        "['onHitPersist', 'onHitEnd'].forEach(function (name) {"
        "  listen('attacker', name, function (self, hit) {"
        "    note(name + ' ' + hit.mark + ' ' + (hit === kept)); }); });");
    Frames(2);
    // Outside a dispatch the kept object's engine fields join to empty strings, so they hold
    // nothing between events.
    EXPECT_EQ(Run("[kept.otherID, kept.otherEntity, kept.myType, kept.otherType].join()"), ",,,");
    victim.transform.translation = {5, 0};
    Frames(1);
    // Persist and End arrive on the object Start was given, still stamped 1.
    EXPECT_EQ(Log(), "2 onHitPersist 1 true\n3 onHitEnd 1 true");
}

TEST_F(HitWorld, APausedManagerIsSilentWhileItsBoxesStillHit) {
    Space& other = t.game->CreateSpace("other");
    Make("attacker", {0, 0}, {Rect({0, 0}, {1, 1}, 2)});
    Make("sleeper", {1, 0}, {Rect({0, 0}, {1, 1}, 1)}, &other);
    other.paused = true;
    Run("logAll('attacker'); logAll('sleeper');");
    Frames(2);
    // The attacker in the running space reports its hit while the paused sleeper logs nothing.
    EXPECT_EQ(Log(), "1 attacker Start sleeper 2 1\n2 attacker Persist sleeper 2 1");
    other.paused = false;
    Frames(1);
    // After the pause, the sleeper's side starts fresh at tick 3 while the attacker's hit only
    // persists.
    EXPECT_EQ(Log(), "3 attacker Persist sleeper 2 1\n3 sleeper Start attacker 1 2");
}

TEST_F(HitWorld, AHandlerThatRemovesItsManagerEndsTheManagersEventsForTheFrame) {
    for (const std::string how : {"destroy", "readd"}) {
        SCOPED_TRACE(how);
        // Resetting the tick makes each pass log from 1.
        Run("tick = 0;");
        Make("attacker", {0, 0}, {Rect({0, 0}, {1, 1}, 2)});
        Make("left", {-1, 0}, {Rect({0, 0}, {0.5f, 0.5f}, 1)});
        Make("right", {1, 0}, {Rect({0, 0}, {0.5f, 0.5f}, 1)});
        Run("logAll('left'); logAll('right');"
            "listen('attacker', 'onHitStart', function (self, hit) {"
            "  note('attacker Start ' + hit.otherEntity.name); " +
            how + "(e.attacker.id); });");
        // A destroyed attacker is named "gone" in the others' logs.
        const std::string attacker = how == "destroy" ? "gone" : "attacker";
        Frames(1);
        // The attacker's Start for the right box never comes once the handler has removed its
        // manager, but the others still see their Starts.
        EXPECT_EQ(Log(), "1 attacker Start left\n1 left Start " + attacker +
                             " 1 2\n1 right Start " + attacker + " 1 2");
        if (how == "readd") {
            // reusedSlot comes from the fixture and tells whether the new manager took the old
            // one's slot.
            EXPECT_TRUE(reusedSlot) << "the new manager took the old one's slot";
        }
        // The new manager has no boxes: the others' hits end either way.
        Frames(1);
        EXPECT_EQ(Log(), "2 left End " + attacker + " 1 2\n2 right End " + attacker + " 1 2");
        // The cleanup lets the second pass make the same names again.
        for (const char* name : {"attacker", "left", "right"}) {
            if (Entity* entity = space->FindEntityByName(name).Get())
                entity->Destroy();
        }
    }
}

// While debug drawing shows, each test of a rectangle queues its outline,
// in its kind's colour; a circle shows its four extremes against a
// rectangle only. The outline of a rectangle tested against another goes
// through the camera of the tested side's space.
TEST_F(HitWorld, TestsQueueTheOutlinesOfTheBoxesTheyTestWhileTheyAreDrawn) {
    t.game->debugDraw = std::make_unique<DebugDraw>();
    t.game->graphics = std::make_unique<GraphicsManager>();
    t.game->graphics->debugDrawing = true;
    // The target's space is the second one, which the expected figures draw through camera 1.
    Space& hud = t.game->CreateSpace("hud");
    Entity& striker = Make("striker", {0, 0}, {Rect({0, 0}, {1, 0.5f}, 2)});
    Entity& target =
        Make("target", {3, 0}, {Circle({0, 0}, 0.5f, 1), Rect({0, 1}, {0.5f, 0.5f}, 7)}, &hud);
    Frames(1);

    struct Figure {
        float x, y, width;
        Color colour;
        int32_t camera;
    };
    // Red goes with kind 2, white with kind 7, and green with the circle's points.
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, white{1, 1, 1, 1};
    // The striker's rectangle has half-width 1, so its outline is 2 wide, at its centre.
    const Figure struck{0, 0, 2, red, 0};
    const auto tested = [&](int32_t camera) { return Figure{3, 1, 1, white, camera}; };
    // Points sit 0.5 from the circle's centre at (3, 0), each 0.1 wide, through camera 1.
    const auto point = [&](float x, float y) { return Figure{x, y, 0.1f, green, 1}; };
    const Figure strikerInHud{0, 0, 2, red, 1};
    // The striker's boxes are tested first: against the circle (outline, then four points) and
    // against the target's rectangle (both outlines, camera 0). Then the target's: circle against
    // striker, then its rectangle against the striker, with both outlines through camera 1.
    const std::vector<Figure> wanted = {
        struck,         point(3.5f, 0),  point(2.5f, 0), point(3, 0.5f), point(3, -0.5f),
        struck,         tested(0),       struck,         point(3.5f, 0), point(2.5f, 0),
        point(3, 0.5f), point(3, -0.5f), tested(1),      strikerInHud,
    };
    const std::vector<DebugInstance>& queued = t.game->WriteBuffer().debugBoxes;
    // The size check stops the test before the loop could index past the queue.
    ASSERT_EQ(queued.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(queued[i].position.x, wanted[i].x) << i;
        EXPECT_EQ(queued[i].position.y, wanted[i].y) << i;
        EXPECT_EQ(queued[i].scale.x, wanted[i].width) << i;
        EXPECT_EQ(queued[i].colour.r, wanted[i].colour.r) << i;
        EXPECT_EQ(queued[i].colour.g, wanted[i].colour.g) << i;
        EXPECT_EQ(queued[i].colour.b, wanted[i].colour.b) << i;
        EXPECT_EQ(queued[i].cameraIndex, wanted[i].camera) << i;
    }

    // Nothing is queued while nothing is drawn.
    t.game->WriteBuffer().debugBoxes.clear();
    // With drawing off, a frame of tests queues nothing.
    t.game->graphics->debugDrawing = false;
    Frames(1);
    EXPECT_TRUE(t.game->WriteBuffer().debugBoxes.empty());
    // Drawing is back on, so the circle check below shows nothing because of the shapes alone.
    t.game->graphics->debugDrawing = true;

    // Circles against circles show nothing.
    striker.Destroy();
    target.Destroy();
    t.game->WriteBuffer().debugBoxes.clear();
    Make("one", {0, 0}, {Circle({0, 0}, 1, 2)});
    Make("two", {1, 0}, {Circle({0, 0}, 1, 1)});
    Frames(1);
    // Both boxes are circles, so no pair queues anything.
    EXPECT_TRUE(t.game->WriteBuffer().debugBoxes.empty());
}

} // namespace
} // namespace Trel
