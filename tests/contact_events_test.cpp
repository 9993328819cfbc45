#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "physics/rigid_body.h"
#include "record_event_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace Trel {
namespace {

const std::vector<Vector2> unitBox = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

// Bodies that stand still unless a test moves them: no gravity, and a
// contact is reported without being resolved. Each tick is a fixed step.
struct ContactWorld : testing::RecordEventWorld {
    void SetUp() override {
        RecordEventWorld::SetUp();
        RigidBody::RegisterType();
        rebuiltType = "RigidBody";
        Run("function logAll(name) {"
            "  logEvents(name, 'onCollision', function (c) { return named(c.otherEntity); });"
            "}");
    }

    Entity& Make(const std::string& name, Vector2 at, bool ghost = true, Space* in = nullptr,
                 const std::vector<Vector2>& points = unitBox, float radius = 0) {
        Entity& entity = *(in ? in : space)->CreateEntity(name).Get();
        entity.transform.translation = at;
        Component& body = *entity.AddComponent("RigidBody").Get();
        body.SetPointList("bodyPoints", points);
        body.SetFloat("bodyRadius", radius);
        body.SetBool("ghost", ghost);
        body.SetFloat("gravityScale", 0);
        entity.InitializeComponents();
        Name(entity);
        return entity;
    }

    void Steps(int count) {
        Ticks(count, [] { RigidBody::FixedStep(fixedStep); });
    }

    Component& Rebuild(Entity& entity) override {
        Component& body = *entity.AddComponent("RigidBody").Get();
        body.SetPointList("bodyPoints", unitBox);
        body.SetBool("ghost", true);
        body.Initialize();
        return body;
    }
};

TEST_F(ContactWorld, EventsFollowTheStepThatFoundTheContactOnBothBodies) {
    Entity& mover = Make("mover", {0, 0});
    Make("floor", {0, -0.9f}, false);
    Run("logAll('mover'); logAll('floor');");

    Steps(3);
    mover.transform.translation = {0, 5};
    Steps(3);
    EXPECT_EQ(Log(), "2 mover Start floor\n2 floor Start mover\n"
                     "3 mover Persist floor\n3 floor Persist mover\n"
                     "4 mover Persist floor\n4 floor Persist mover\n"
                     "5 mover End floor\n5 floor End mover");

    // A contact that lasts one step starts, and ends one step later.
    mover.transform.translation = {0, 0};
    Steps(1);
    mover.transform.translation = {0, 5};
    Steps(3);
    EXPECT_EQ(Log(), "8 mover Start floor\n8 floor Start mover\n"
                     "9 mover End floor\n9 floor End mover");
}

TEST_F(ContactWorld, OneContactIsOneObjectFromStartToEnd) {
    Entity& mover = Make("mover", {0, 0});
    Make("floor", {0, -0.9f});
    Run("var kept = null;"
        "listen('mover', 'onCollisionStart', function (self, c) {"
        "  note('start ' + c.mark); c.mark = tick; kept = c;"
        "  var a = c.collisionNormal, b = c.collisionNormal; a.x = 9;"
        "  note([c.otherID, a !== b, b.x, b.y].join()); });"
        "listen('mover', 'onCollisionStart', function (self, c) { note('second ' + c.mark); });"
        "listen('mover', 'onCollisionPersist', function (self, c) {"
        "  note('persist ' + c.mark + ' ' + (c === kept)); });"
        "listen('mover', 'onCollisionEnd', function (self, c) {"
        "  note('end ' + c.mark + ' ' + (c === kept)); });");
    Steps(3);
    EXPECT_EQ(Log(), "2 start undefined\n2 1,true,0,0\n2 second 2\n3 persist 2 true");
    // Kept past its dispatch, the object reads nothing.
    EXPECT_EQ(Run("[kept.otherID, kept.otherEntity, kept.collisionNormal, kept.mark].join()"),
              ",,,2");
    mover.transform.translation = {0, 5};
    Steps(2);
    EXPECT_EQ(Log(), "4 persist 2 true\n5 end 2 true");

    // A later contact with the same entity is a new one.
    mover.transform.translation = {0, 0};
    Steps(2);
    EXPECT_EQ(Log(), "7 start undefined\n7 1,true,0,0\n7 second 7");
}

TEST_F(ContactWorld, AHandlerThatRemovesItsBodyEndsTheBodysEventsForTheStep) {
    // The mover meets two others; its first start handler ends its body,
    // by destroying the entity or by rebuilding the body in its slot.
    for (const std::string how : {"destroy", "readd"}) {
        SCOPED_TRACE(how);
        Run("tick = 0;");
        Make("mover", {0, 0});
        Make("left", {-0.8f, 0});
        Make("right", {0.8f, 0});
        Run("logAll('left'); logAll('right');"
            "listen('mover', 'onCollisionStart', function (self, c) {"
            "  note('mover Start ' + c.otherEntity.name); " +
            how + "(e.mover.id); });");
        Steps(2);
        EXPECT_EQ(Log(), how == "destroy"
                             ? "2 mover Start left\n2 left Start gone\n2 right Start gone"
                             : "2 mover Start left\n2 left Start mover\n2 right Start mover");
        if (how == "readd") {
            EXPECT_TRUE(reusedSlot) << "the new body took the old one's slot";
        }
        // The others see the end of a destroyed mover. The rebuilt one finds
        // its contacts again, as new ones.
        Steps(1);
        EXPECT_EQ(Log(), how == "destroy"
                             ? "3 left End gone\n3 right End gone"
                             : "3 mover Start left\n3 left Persist mover\n3 right Persist mover");
        for (const char* name : {"mover", "left", "right"}) {
            if (Entity* entity = space->FindEntityByName(name).Get())
                entity->Destroy();
        }
        Steps(1);
        Log();
    }
}

TEST_F(ContactWorld, ABodyThatMissedStepsStartsEachContactOnce) {
    // The paused body comes last in the pool, so the two others, which come
    // first, still meet it in every step.
    Space& other = t.game->CreateSpace("other");
    Make("left", {-0.8f, 0});
    Make("right", {0.8f, 0});
    Make("sleeper", {0, 0}, true, &other);
    other.paused = true;
    Run("logAll('sleeper');");
    Steps(5);
    EXPECT_EQ(Log(), "");
    other.paused = false;
    Steps(2);
    EXPECT_EQ(Log(), "6 sleeper Start left\n6 sleeper Start right\n"
                     "7 sleeper Persist left\n7 sleeper Persist right");
}

TEST_F(ContactWorld, CastRay) {
    Space& paused = t.game->CreateSpace("paused");
    paused.paused = true;
    Make("near", {3, 0}, false);
    Make("far", {6, 0}, true, &paused);
    Make("behind", {-3, 0});
    Make("above", {3, 5});
    Make("ball", {2, 0}, false, nullptr, {}, 0.5f);
    Make("pointless", {4, 0}, false, nullptr, {});
    Make("straddling", {0.2f, 10});
    // On the ray's line, but a script broke its place: no ray finds it.
    Make("broken", {5, 0}).transform.scale = {std::nanf(""), 1};
    Make("beyond", {3e38f, 0}).transform.scale = {1e38f, 1};
    Run("function cast(o, d, most) { return JSON.stringify(Trel.CastRay(o, d, most).map("
        "  function (hit) { return hit === 0 ? 0 : hit.name; })); }");
    struct Case {
        const char* call;
        const char* hits;
    };
    const Case cases[] = {
        {"cast({x: 0, y: 0}, {x: 1, y: 0}, 10)", R"(["near","far"])"},
        {"cast({x: 0, y: 0}, {x: 2, y: 0}, 10)", R"(["near","far"])"},
        {"cast({x: 0, y: 0}, {x: 1, y: 0}, 1)", R"(["near"])"},
        {"cast({x: 0, y: 0}, {x: 1, y: 0}, 0)", "[0]"},
        {"cast({x: 0, y: 0}, {x: 1, y: 0}, -1)", R"(["near","far"])"},
        {"cast({x: 0, y: 0}, {x: 1, y: 0})", "[0]"},
        {"cast({x: 10, y: 0.2}, {x: -1, y: 0}, 10)", R"(["far","near","behind"])"},
        {"cast({x: 3, y: -10}, {x: 0, y: 1}, 10)", R"(["near","above"])"},
        // The distance runs to the vertex furthest back across the ray: a
        // box around the origin lies behind it.
        {"cast({x: 0, y: 10}, {x: 1, y: 0}, 10)", "[0]"},
        {"cast({x: 0, y: 0}, {x: 0, y: 0}, 10)", "[0]"},
        {"cast({x: NaN, y: 0}, {x: 1, y: 0}, 10)", "[0]"},
        {"cast({x: 0, y: 0}, {x: Infinity, y: 0}, 10)", "[0]"},
        {"cast({x: 0}, {x: 1, y: 0}, 10)", "[0]"},
        {"cast({x: 0, y: 0}, {x: 1e38, y: 0}, 10)", R"(["near","far"])"},
        {"cast({x: 0, y: 0}, {x: 1e-38, y: -0}, 10)", R"(["near","far"])"},
        {"cast({x: 0, y: 0}, {x: 1, y: 0}, 1e9)", R"(["near","far"])"},
        {"cast({x: 0, y: 0}, {x: 1, y: 0}, 2147483648)", R"(["near","far"])"},
        {"cast({x: 0, y: 0}, {x: 1, y: 0}, NaN)", "[0]"},
        {"String(Trel.CastRay(null, {x: 1, y: 0}, 10))", "undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.call), c.hits) << c.call;
    // The entity's own object.
    EXPECT_EQ(
        Run("Trel.CastRay({x: 0, y: 0}, {x: 1, y: 0}, 1)[0] === Trel.FindEntityByID(e.near.id)"),
        "true");
}

} // namespace
} // namespace Trel
