/*
 * Tests per-game, per-space and per-entity event tables through the EventWorld fixture's script
 * globals connect, dispatch, destroy and alive. Listeners run in connection order with their owner
 * object as this and the owning entity's script object as the first argument. A listener whose
 * owner entity is gone is dropped without being called, and destroy(id) called from an entity's
 * own listener is only flagged until that listener returns. Other tests cover nested dispatch,
 * listeners added mid-dispatch, thrown errors, debug traces, release of script handles and
 * short-lived update event objects.
 */
#include "event_fixture.h"
#include "recording_console.h"
#include "script/event_objects.h"

#include <gtest/gtest.h>

#include <string>

namespace Trel {
namespace {

using Events = testing::EventWorld;

// All three listeners sit on entity 0's table. Owners with owner_id 0, 1 and 0 decide which entity
// object each listener receives.
TEST_F(Events, ListenersRunInConnectionOrderWithOwnerAsReceiver) {
    const Entity& hero = NewEntity("hero");
    NewEntity("crate");
    Run(R"(
        var owners = [{owner_id: 0, tag: "a"}, {owner_id: 1, tag: "b"}, {owner_id: 0, tag: "c"}];
        var seen = [];
        owners.forEach(function (owner) {
            connect("entity", 0, "onCollisionStart", owner, function (entity, data) {
                log.push(this.tag + ":" + data);
                seen.push(entity);
            });
        });
    )");
    Run(R"(dispatch("entity", 0, "onCollisionStart", 7);)");
    Run(R"(dispatch("entity", 0, "onCollisionStart", 8);)");
    EXPECT_EQ(Run("log.join()"), "a:7,b:7,c:7,a:8,b:8,c:8");
    // Each listener gets its own entity's one object, the same at every call.
    EXPECT_EQ(Run("seen[0] === seen[2] && seen[0] === seen[3] && seen[0] !== seen[1]"), "true");
    EXPECT_EQ(hero.events->ListenerCount("onCollisionStart"), 3u);
}

TEST_F(Events, ListenersOfGoneEntitiesAreDroppedUncalled) {
    // Which of three listeners (entities 0, 1, 2 in order) lose their entity.
    struct Case {
        std::vector<int> destroyed;
        std::string called;
    };
    const Case cases[] = {
        {{0}, "1,2"},
        {{1}, "0,2"},
        {{0, 1}, "2"},
        {{0, 1, 2}, ""},
    };
    // Each case destroys and recreates "main" and resets nextEntityId, so "a", "b" and "c" get ids
    // 0, 1 and 2 again. For {0, 1}, only "2" is logged and one listener remains.
    for (const Case& c : cases) {
        t.game->QueueSpaceForDestruction(*space);
        t.game->DestroyPendingSpaces();
        nextEntityId = 0;
        space = &t.game->CreateSpace("main");
        for (const char* name : {"a", "b", "c"})
            NewEntity(name);
        Run(R"(
            log = [];
            [0, 1, 2].forEach(function (id) {
                connect("space", 0, "onPing", {owner_id: id}, function () { log.push(id); });
            });
        )");
        for (int id : c.destroyed)
            t.game->entitiesById.at(id)->Destroy();
        Run(R"(dispatch("space", 0, "onPing");)");
        EXPECT_EQ(Run("log.join()"), c.called);
        EXPECT_EQ(space->events->ListenerCount("onPing"), 3 - c.destroyed.size());
    }
}

TEST_F(Events, OwnerWithoutOwnerIdBelongsToTheFirstEntity) {
    NewEntity("first");
    NewEntity("second");
    Run(R"(connect("space", 0, "onPing", {}, function (entity) { log.push(alive(0)); });)");
    // The fixture's connect ignores a non-object owner, so only the {} listener is ever connected.
    Run(R"(connect("space", 0, "onPing", 5, function () { log.push("primitive"); });)");
    Run(R"(dispatch("space", 0, "onPing");)");
    EXPECT_EQ(Run("log.join()"), "true");
    // Once entity 0 is gone, the second dispatch drops the {} listener without calling it: the log
    // stays "true" and the count drops to 0.
    t.game->entitiesById.at(0)->Destroy();
    Run(R"(dispatch("space", 0, "onPing");)");
    EXPECT_EQ(Run("log.join()"), "true");
    EXPECT_EQ(space->events->ListenerCount("onPing"), 0u);
}

// Works only because SetUp resets nextEntityId, so "late" receives id 0.
TEST_F(Events, AListenerWhoseEntityIsMadeAfterConnectingReachesIt) {
    // Connected for the id the next entity gets, before that entity exists.
    Run(R"(connect("game", 0, "onPing", {owner_id: 0}, function (e) { log.push(e.name); });)");
    NewEntity("late");
    Run(R"(dispatch("game", 0, "onPing");)");
    EXPECT_EQ(Run("log.join()"), "late");
}

TEST_F(Events, SelfDestroyWaitsUntilTheListenerReturns) {
    // On the entity's own table the rest of the list is skipped; on the
    // space's table the other entities' listeners still run.
    struct Case {
        const char* kind;
        std::string log;
    };
    for (const Case& c :
         {Case{"entity", "before,still alive"}, Case{"space", "before,still alive,other"}}) {
        SCOPED_TRACE(c.kind);
        t.game->QueueSpaceForDestruction(*space);
        t.game->DestroyPendingSpaces();
        nextEntityId = 0;
        space = &t.game->CreateSpace("main");
        const Handlet<Entity> doomed = space->CreateEntity("doomed");
        space->CreateEntity("other");
        // kind is injected as a script global so one script body serves both tables.
        Run("log = []; var kind = '" + std::string(c.kind) + "';");
        Run(R"(
            connect(kind, 0, "onHit", {owner_id: 0}, function () {
                log.push("before");
                destroy(0);
                if (alive(0)) log.push("still alive");
            });
            connect(kind, 0, "onHit", {owner_id: 1}, function () { log.push("other"); });
            dispatch(kind, 0, "onHit");
        )");
        EXPECT_EQ(Run("log.join()"), c.log);
        EXPECT_FALSE(doomed);
        // Once the dispatch ends, the flagged entity is destroyed and the dispatch stack is empty.
        EXPECT_TRUE(t.game->dispatchStack.empty());
    }
}

TEST_F(Events, DestroyingTheOwnerThroughAnotherEntityMidDispatchIsSafe) {
    const Handlet<Entity> owner = space->CreateEntity("owner");
    space->CreateEntity("killer");
    // Both listeners are on entity 0's table but owned by entity 1. The first destroys entity 0,
    // and the log shows the second never runs.
    Run(R"(
        connect("entity", 0, "onHit", {owner_id: 1}, function () { destroy(0); log.push("killed"); });
        connect("entity", 0, "onHit", {owner_id: 1}, function () { log.push("late"); });
        dispatch("entity", 0, "onHit");
    )");
    // The destruction emptied the table, which lived on until its walk ended.
    EXPECT_EQ(Run("log.join()"), "killed");
    EXPECT_FALSE(owner);
}

TEST_F(Events, NestedDispatchDropsDeadListenersWithoutLosingTheOuterWalk) {
    for (const char* name : {"nester", "dead", "last"})
        NewEntity(name);
    Run(R"(
        var depth = 0;
        connect("space", 0, "onTick", {owner_id: 0}, function () {
            log.push("nester" + depth);
            if (depth++ === 0) dispatch("space", 0, "onTick");
        });
        connect("space", 0, "onTick", {owner_id: 1}, function () { log.push("dead"); });
        connect("space", 0, "onTick", {owner_id: 2}, function () { log.push("last"); });
    )");
    // Entity 1 is destroyed before dispatching, so "dead" must not appear in either walk.
    t.game->entitiesById.at(1)->Destroy();
    Run(R"(dispatch("space", 0, "onTick");)");
    // Order traced: outer nester0, inner nester1 and last, then the outer walk resumes and reaches
    // last. The dead listener is removed, leaving a count of 2.
    EXPECT_EQ(Run("log.join()"), "nester0,nester1,last,last");
    EXPECT_EQ(space->events->ListenerCount("onTick"), 2u);
}

TEST_F(Events, ListenersConnectedDuringADispatchAreReachedByIt) {
    NewEntity("hero");
    Run(R"(
        connect("space", 0, "onPing", {owner_id: 0}, function () {
            log.push("first");
            for (var i = 0; i < 40; ++i)
                connect("space", 0, "onPing", {owner_id: 0}, function () { log.push("added"); });
        });
        dispatch("space", 0, "onPing");
    )");
    // The first listener plus all 40 added during the walk make 41 entries. The added listeners
    // only push, so nothing further is connected.
    EXPECT_EQ(Run("log.length"), "41");
}

TEST_F(Events, ListenerErrorsArePrintedAndTheNextListenerRuns) {
    NewEntity("hero");
    testing::ConsoleCapture capture;
    // The %s and %n in the event name and error text must appear verbatim in the output.
    Run(R"(
        connect("space", 0, "on%s%n", {owner_id: 0}, function () { throw new Error("bad %s %n"); });
        connect("space", 0, "on%s%n", {owner_id: 0}, function () { log.push("ran"); });
        dispatch("space", 0, "on%s%n");
        dispatch("space", 0, "on%s%n");
    )");
    EXPECT_EQ(Run("log.join()"), "ran,ran");
    const std::string out = testing::Plain(capture.console.text);
    EXPECT_NE(out.find("Event(on%s%n) Error: "), std::string::npos);
    // At every call that throws: the listener stays connected.
    EXPECT_EQ(testing::Count(out, "Error: bad %s %n"), 2) << out;
    EXPECT_NE(out.find("test.js, Line Number 2 : "), std::string::npos);
    EXPECT_EQ(space->events->ListenerCount("on%s%n"), 2u);
}

TEST_F(Events, TracesFollowTheDebugMessageSetting) {
    NewEntity("alpha");
    NewEntity("beta");
    Run(R"(
        connect("space", 0, "onLogicUpdate", {owner_id: 0}, function () {});
        connect("space", 0, "onLogicUpdate", {owner_id: 1}, function () {});
    )");
    const std::string header = "\n==========================================\nEvent \"onLogicUpdate"
                               "\" is being sent to\n------------------------------------------\n";
    struct Case {
        int setting;
        const char* event;
        bool traced;
    };
    // Settings 1 and 3 print a header and one line per receiving entity; 0 and 2 print nothing. An
    // event with no listeners prints nothing even at setting 1.
    for (const Case& c : {Case{0, "onLogicUpdate", false}, Case{1, "onLogicUpdate", true},
                          Case{2, "onLogicUpdate", false}, Case{3, "onLogicUpdate", true},
                          Case{1, "onNobody", false}}) {
        testing::ConsoleCapture capture;
        t.game->debugMessageSetting = c.setting;
        Run(std::string("dispatch('space', 0, '") + c.event + "');");
        const std::string out = testing::Plain(capture.console.text);
        if (c.traced) {
            EXPECT_EQ(out, header + "Event dispatching to alpha\nEvent dispatching to beta\n");
        } else {
            EXPECT_EQ(out, "") << c.setting << " " << c.event;
        }
    }
    // Restores the setting so later dispatches are not traced.
    t.game->debugMessageSetting = 0;
}

TEST_F(Events, DestroyedEntityLetsGoOfItsListeners) {
    const Handlet<Entity> hero = space->CreateEntity("hero");
    Run(R"(connect("entity", 0, "onHit", {owner_id: 0}, function () {});)");
    Run(R"(dispatch("entity", 0, "onHit");)");
    // Dispatching once first means the entity's script object is among the handles counted.
    const size_t held = KeptHandlesHeld();
    hero->Destroy();
    EXPECT_EQ(KeptHandlesHeld(), held - 3); // callback, owner, entity object
    // hero is the only entity created, so front() is it; its table no longer has an onHit list.
    EXPECT_FALSE(space->entities.front().events->HasList("onHit"));
}

TEST_F(Events, UpdateEventObjectLivesForItsDispatchOnly) {
    NewEntity("hero");
    Run(R"(
        var kept = [];
        connect("space", 0, "onFrameUpdate", {owner_id: 0}, function (entity, event) {
            event.note = "first";
            kept.push(event);
            log.push(event.dt);
        });
        connect("space", 0, "onFrameUpdate", {owner_id: 0}, function (entity, event) {
            log.push(event.note, event === kept[kept.length - 1]);
        });
    )");
    // Listeners in one dispatch share one event object: the note written by the first is seen by
    // the second, and the identity check holds.
    DispatchUpdateEvent(*space->events, "onFrameUpdate", 0.5f);
    DispatchUpdateEvent(*space->events, "onFrameUpdate", 0.25f);
    EXPECT_EQ(Run("log.join()"), "0.5,first,true,0.25,first,true");
    // A fresh object for every dispatch, and a kept one reads as gone.
    EXPECT_EQ(Run("kept[0] !== kept[1]"), "true");
    // After its dispatch, a kept event object reads dt as undefined, and assigning to it does not
    // stick.
    EXPECT_EQ(Run("typeof kept[0].dt + ' ' + kept[1].dt"), "undefined undefined");
    EXPECT_EQ(Run("kept[0].dt = 3; kept[0].dt"), "undefined");
}

} // namespace
} // namespace Trel
