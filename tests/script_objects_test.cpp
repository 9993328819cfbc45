/*
 * Tests the script objects that stand for spaces, entities, transforms and components, and how
 * they behave once the engine object behind them is gone. ObjectWorld builds on EventWorld: it
 * registers a native Marker type under the name "Sprite" and adds global space() and entity()
 * functions that hand out engine objects. Each test runs script through Run and checks both the
 * script's results and the C++ state of the space and its entities. Several tests destroy an
 * entity or space and confirm that its old objects read undefined and ignore calls, even after a
 * new entity reuses the freed cell.
 */
#include "core/component.h"
#include "core/system_component.h"
#include "event_fixture.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Trel {
namespace {

using testing::DataOf;

// A native type that gives scripts an object, as the engine's drawing and
// physics types do, registered under one of the names the entity has an
// accessor for.
struct Marker : SystemComponent<Marker> {
    // One template shared by every Marker, built in SetUp and released in TearDown.
    static inline ScriptTemplate objects{"Marker"};
    ScriptTemplate* ObjectTemplate() override { return &objects; }
    void Initialize() override {}
    void Shutdown() override {}
    void Update(float) override {}
};

// A script world with the space "main" and globals that hand out the
// engine's objects the way the game object does:
//   space(name)  the space's object, undefined for no such space
//   entity(id)   the entity's object, undefined when it is gone
struct ObjectWorld : testing::EventWorld {
    void SetUp() override {
        EventWorld::SetUp();
        // Registered as "Sprite" so that the entity's Sprite accessor hands out Marker's object.
        Marker::Register("Sprite", {}, false);
        {
            ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
            // The template is built once per test, before any Marker object can be asked for.
            Marker::objects.Build(isolate);
        }
        SetGlobalFunction(
            "space",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                // Gets back the world that was passed as `this` when the function was installed.
                ObjectWorld& world = DataOf<ObjectWorld>(info);
                // When no space has that name, no return value is set, so the script sees
                // undefined.
                if (Space* found =
                        world.t.game->FindSpaceByName(ToStdString(world.isolate, info[0])))
                    info.GetReturnValue().Set(found->ScriptObject());
            },
            this);
        SetGlobalFunction(
            "entity",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                ObjectWorld& world = DataOf<ObjectWorld>(info);
                // When EntityOf gives no entity, no return value is set, so the script sees
                // undefined.
                if (Entity* found = world.EntityOf(info[0]))
                    info.GetReturnValue().Set(found->ScriptObject());
            },
            this);
        // The global `main` that most tests work through.
        Run("var main = space('main');");
    }

    void TearDown() override {
        // Marker's instances and its template are released before the base tear-down, not after
        // it.
        Marker::ClearAll();
        Marker::objects.Release();
        EventWorld::TearDown();
    }

    // The entities of "main" that are alive, by name.
    std::vector<std::string> AliveNames() const {
        // Built from GetAllEntities, so destroyed entities do not appear.
        std::vector<std::string> names;
        for (const Handlet<Entity>& each : space->GetAllEntities())
            names.push_back(each->name);
        return names;
    }
};

// Compares exactly, with no tolerance.
void ExpectAt(Vector2 actual, float x, float y) {
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
}

// The script description, the expected text result, the archetype name the new entity should
// carry, and whether one archetype error is printed.
struct Description {
    const char* description;
    const char* expected; // name, translation, scale, or "undefined"
    const char* archetype;
    bool reportsError;
};

TEST_F(ObjectWorld, CreateEntityFollowsItsDescription) {
    // Crate has translation 9,9 and scale 2,3, each flagged as present.
    Archetype crate;
    crate.name = "Crate";
    crate.transform.translation = {9.0f, 9.0f};
    crate.transform.scale = {2.0f, 3.0f};
    crate.hasTranslation = true;
    crate.hasScale = true;
    t.game->archetypes["Crate"] = crate;
    // In the box case, position 3,4 replaces Crate's 9,9, but the scale 2,3 still comes from the
    // archetype. An unknown archetype still makes an entity, with no archetype, and reports the
    // error. {x: 5} leaves y NaN. A non-object position is ignored, and a non-object description
    // makes nothing.
    const Description cases[] = {
        {"{name: 'hero'}", "hero 0,0 1,1", "", false},
        // Without a name the text of undefined, not "unnamed_" and the id.
        {"{}", "undefined 0,0 1,1", "", false},
        {"{name: 'plain', archetype: ''}", "plain 0,0 1,1", "", false},
        // The position wins over the archetype's translation.
        {"{name: 'box', archetype: 'Crate', position: {x: 3, y: 4}}", "box 3,4 2,3", "Crate",
         false},
        {"{name: 'lost', archetype: 'Nothing'}", "lost 0,0 1,1", "", true},
        {"{name: 'half', position: {x: 5}}", "half 5,NaN 1,1", "", false},
        {"{name: 'flat', position: 7}", "flat 0,0 1,1", "", false},
        // A position that throws while it is read makes nothing.
        {"{name: 'late', position: {get x() { throw 'no x'; }}}", "threw: no x", "", false},
        {"{name: 'late', position: {x: 1, y: {valueOf() { throw 'no y'; }}}}", "threw: no y", "",
         false},
        {"'hero'", "undefined", "", false},
        {"undefined", "undefined", "", false},
    };
    for (const Description& c : cases) {
        SCOPED_TRACE(c.description);
        testing::ConsoleCapture capture;
        // Counted first so that cases making nothing can be checked.
        const size_t before = space->entities.size();
        const std::string made = Run("var e = main.CreateEntity(" + std::string(c.description) +
                                     "); e === undefined ? 'undefined' : e.name + ' ' + "
                                     "e.transform.translation.x + ',' + e.transform.translation.y "
                                     "+ ' ' + e.transform.scale.x + ',' + e.transform.scale.y");
        EXPECT_EQ(made, c.expected);
        EXPECT_EQ(testing::Count(capture.console.text, "Critical error loading archetype"),
                  c.reportsError ? 1 : 0);
        // rfind with position 0 tests for the "threw: " prefix.
        if (made == "undefined" || made.rfind("threw: ", 0) == 0) {
            EXPECT_EQ(space->entities.size(), before);
            continue;
        }
        ASSERT_EQ(space->entities.size(), before + 1);
        const Entity& entity = space->entities.back();
        EXPECT_EQ(entity.archetype, c.archetype);
        // The first drawing starts where the entity is.
        const Transform& transform = entity.transform;
        // The previous state equals the current one, so the first drawing does not move the entity
        // from elsewhere.
        EXPECT_EQ(transform.previousTranslation.x, transform.translation.x);
        EXPECT_EQ(transform.previousScale.y, transform.scale.y);
        // entity(id) gives the very object that CreateEntity returned.
        EXPECT_EQ(Run("e === entity(" + std::to_string(entity.id) + ")"), "true");
    }
}

TEST_F(ObjectWorld, FindingByNameAfterTheFirstHolderIsDestroyed) {
    // Two entities share the name 'twin'.
    Run("var first = main.CreateEntity({name: 'twin'});"
        "var second = main.CreateEntity({name: 'twin'});"
        "var other = main.CreateEntity({name: 'other'});");
    EXPECT_EQ(Run("main.FindEntityByName('twin') === first"), "true");
    EXPECT_EQ(Run("main.FindIDByName('other')"), std::to_string(space->entities.back().id));
    Run("first.Destroy()");
    // The index keeps only the first holder of a name.
    EXPECT_EQ(Run("String(main.FindEntityByName('twin'))"), "undefined");
    EXPECT_EQ(Run("String(main.FindIDByName('twin'))"), "undefined");
    // FindEntitiesByName still finds second, while the single-result lookups give undefined.
    EXPECT_EQ(Run("var found = main.FindEntitiesByName('twin');"
                  "found.length + ' ' + (found[0] === second)"),
              "1 true");
    EXPECT_EQ(Run("main.GetAllEntities().map(function (e) { return e.name; }).join()"),
              "twin,other");
    EXPECT_EQ(Run("main.FindEntitiesByName('nobody').length"), "0");
    // FindIDByName with no argument gives undefined instead of throwing.
    EXPECT_EQ(Run("String(main.FindEntityByName('nobody')) + String(main.FindIDByName())"),
              "undefinedundefined");
}

TEST_F(ObjectWorld, ParallaxLayersInTheirOrder) {
    // With no layers, the result is an empty array and an offset of 0.
    EXPECT_EQ(Run("JSON.stringify(main.GetParallaxLayers()) + main.GetParallaxOffset()"), "[]0");
    // Each layer comes back as [name, factor, flag], in insertion order.
    space->parallaxLayers = {{true, 0.5f, "far"}, {false, 2.0f, "near"}, {true, 1.0f, "mid"}};
    space->parallaxOffset = 0.25f;
    EXPECT_EQ(Run("JSON.stringify(main.GetParallaxLayers()) + main.GetParallaxOffset()"),
              R"([["far",0.5,true],["near",2,false],["mid",1,true]]0.25)");
}

TEST_F(ObjectWorld, ADestroyedEntityReadsUndefinedAndIgnoresEveryCall) {
    // t and at are taken before the destroy, so stale views can be tried too.
    Run("var e = main.CreateEntity({name: 'gone'});"
        "var other = main.CreateEntity({name: 'other', position: {x: 1, y: 2}});"
        "var t = e.transform, at = t.translation;"
        "var heard = 0;");
    Entity& gone = *space->FindEntityByName("gone");
    gone.AddComponent("Sprite");
    Run("var sprite = e.Sprite;");
    Run("e.Destroy();");
    // The freed cell serves the next entity; the old objects must not reach it.
    Run("var newcomer = main.CreateEntity({name: 'newcomer'});");
    ASSERT_EQ(space->entities.back().cell.Cell(), gone.cell.Cell());
    const char* reads[] = {
        "e.name",
        "e.space",
        "e.transform",
        "e.Sprite",
        "e.RigidBody",
        "e.ParticleEmitter",
        "e.Animator",
        "e.SoundEmitter",
        "e.GetComponent('Sprite')",
        "e.HasComponent('Sprite')",
        "e.DispatchEvent('onPing', 1)",
        "e.Destroy()",
        "e.OnScreen()",
        "e.FollowEntity(other, 1, 1)",
        "other.FollowEntity(e, 5, 5)",
        "t.translation",
        "t.scale",
        "t.rotation",
        "at.x",
        "t.translation = {x: 8, y: 8}",
        "t.rotation = 2",
        "at.x = 8",
    };
    for (const char* read : reads) {
        SCOPED_TRACE(read);
        // For an assignment, r is the assigned value, so only plain reads are expected to give
        // undefined.
        const std::string result = Run("var r = " + std::string(read) + "; String(r)");
        // An assignment's value is what was assigned; only reads give undefined.
        if (std::string(read).find(" = ") == std::string::npos) {
            EXPECT_EQ(result, "undefined");
        }
    }
    // newcomer's translation x of 0 and rotation of 0 show that the stale at.x = 8 and t.rotation
    // = 2 did not reach the entity now in that cell.
    EXPECT_EQ(Run("[other.name, other.transform.translation.x, other.transform.translation.y,"
                  " newcomer.name, newcomer.transform.translation.x,"
                  " newcomer.transform.rotation].join()"),
              "other,1,2,newcomer,0,0");
    EXPECT_EQ(AliveNames(), (std::vector<std::string>{"other", "newcomer"}));
}

TEST_F(ObjectWorld, AnEntityDestroyingItselfFromItsOwnListenerLastsUntilItReturns) {
    Entity& self = NewEntity("self");
    const std::string id = std::to_string(self.id);
    // The listener destroys its entity and then logs whether entity(id) still finds it. "true"
    // shows that the entity lasts until the listener returns. Afterwards the name reads undefined
    // and alive is false.
    Run("var e = entity(" + id +
        ");"
        "connect('entity', " +
        id + ", 'onPing', {owner_id: " + id +
        "},"
        "  function (who) { who.Destroy(); log.push(who.name, String(entity(" +
        id + ")) !== 'undefined'); });");
    Run("e.DispatchEvent('onPing')");
    EXPECT_EQ(Run("log.join()"), "self,true");
    EXPECT_EQ(Run("String(e.name)"), "undefined");
    EXPECT_FALSE(self.alive);
}

TEST_F(ObjectWorld, DestroyPrintsUnderTheDestroyMessageSettings) {
    // Settings 1 and 2 print the destroy line; 0 and 3 print nothing.
    const std::pair<int32_t, bool> cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const auto& [setting, lines] : cases) {
        SCOPED_TRACE(setting);
        t.game->debugMessageSetting = setting;
        testing::ConsoleCapture capture;
        Run("main.CreateEntity({name: 'doomed'}).Destroy()");
        // The name and the rest of the line, both in the default grey.
        EXPECT_EQ(capture.console.text,
                  lines ? "[7]doomed[7][7] has been destroyed by v8\n[7]" : "");
    }
}

TEST_F(ObjectWorld, ForeignReceiversAndArgumentsAreIgnored) {
    Run("var e = main.CreateEntity({name: 'e', position: {x: 1, y: 1}});");
    // Wrong receivers, wrong targets and bad values. After each call, e is unchanged at 1,1 and is
    // the only living entity, so CreateEntity called on e makes nothing.
    const char* calls[] = {
        "e.FollowEntity(main, 5, 5)",
        "e.FollowEntity({x: 5, y: 5}, 5, 5)",
        "e.FollowEntity(7, 5, 5)",
        "e.FollowEntity(e.transform, 5, 5)",
        "e.Destroy.call(main)",
        "e.Destroy.call({})",
        "main.CreateEntity.call(e, {name: 'stray'})",
        "main.GetAllEntities.call(e.transform)",
        "e.transform.translation = 3",
        "e.transform.translation = null",
        "e.transform.translation = {x: 5, get y() { throw 'no y'; }}",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        Run(call);
        EXPECT_EQ(Run("e.name + ' ' + e.transform.translation.x + ',' + e.transform.translation.y"),
                  "e 1,1");
        EXPECT_EQ(AliveNames(), std::vector<std::string>{"e"});
    }
}

TEST_F(ObjectWorld, FollowEntityPlacesBothStatesAtTheOffset) {
    // The leader is at 2,3, was previously at 1,1, and has rotation 1.
    Entity& leader = NewEntity("leader");
    leader.transform.translation = {2.0f, 3.0f};
    leader.transform.previousTranslation = {1.0f, 1.0f};
    leader.transform.rotation = 1.0f;
    Entity& follower = NewEntity("follower");
    Run("entity(" + std::to_string(follower.id) + ").FollowEntity(entity(" +
        std::to_string(leader.id) + "), 10, 0)");
    // The offset 10,0 is added to both the current state (12,3) and the previous one (11,1). The
    // rotation is not copied.
    ExpectAt(follower.transform.translation, 12.0f, 3.0f);
    ExpectAt(follower.transform.previousTranslation, 11.0f, 1.0f);
    EXPECT_EQ(follower.transform.rotation, 0.0f);
    // A missing y offset makes the follower's y NaN.
    Run("entity(" + std::to_string(follower.id) + ").FollowEntity(entity(" +
        std::to_string(leader.id) + "), 1)");
    EXPECT_TRUE(std::isnan(follower.transform.translation.y));
}

TEST_F(ObjectWorld, TransformObjectReadsAndWritesTheEntityInPlace) {
    Entity& mover = NewEntity("mover");
    Entity& marker = NewEntity("marker");
    marker.transform.translation = {4.0f, 5.0f};
    Run("var e = entity(" + std::to_string(mover.id) +
        "), t = e.transform;"
        "var m = entity(" +
        std::to_string(marker.id) + ");");
    // e.transform gives the same object each time, while each read of translation makes a new view
    // of the same entity data, so a.x = 6 is seen through b.
    EXPECT_EQ(Run("t === e.transform"), "true");
    EXPECT_EQ(Run("var a = t.translation, b = t.translation; a === b"), "false");
    Run("a.x = 6; t.scale.y = 2;");
    EXPECT_EQ(Run("b.x + ',' + e.transform.scale.y"), "6,2");
    EXPECT_EQ(mover.transform.translation.x, 6.0f);
    // Assigning a view copies its values; the source is not followed later.
    Run("t.translation = m.transform.translation;");
    marker.transform.translation = {0.0f, 0.0f};
    ExpectAt(mover.transform.translation, 4.0f, 5.0f);
    // Assigning {x: 3} sets y to NaN.
    Run("t.scale = {x: 3};");
    EXPECT_EQ(mover.transform.scale.x, 3.0f);
    EXPECT_TRUE(std::isnan(mover.transform.scale.y));
    // -1 gains 2π, giving 5.283186, and 7 loses 2π, giving 0.716814. -7 gains 2π only once and
    // stays negative at -0.716814. '1.5' is read as a number.
    const std::pair<const char*, float> rotations[] = {
        {"-1", 5.283186f}, {"7", 0.716814f}, {"-7", -0.716814f}, {"'1.5'", 1.5f}};
    for (const auto& [assigned, stored] : rotations) {
        SCOPED_TRACE(assigned);
        Run("t.rotation = " + std::string(assigned));
        EXPECT_NEAR(mover.transform.rotation, stored, 1e-6f);
    }
}

TEST_F(ObjectWorld, ComponentObjectsAreMadeByTheirAccessorAndKept) {
    Entity& holder = NewEntity("holder");
    Run("var e = entity(" + std::to_string(holder.id) + ");");
    // Before the component exists, all three give false or undefined.
    EXPECT_EQ(Run("[e.HasComponent('Sprite'), String(e.Sprite), String(e.GetComponent('Sprite'))]"
                  ".join()"),
              "false,undefined,undefined");
    holder.AddComponent("Sprite");
    // Asking by type name does not make the object; the accessor does.
    EXPECT_EQ(Run("[e.HasComponent('Sprite'), String(e.GetComponent('Sprite'))].join()"),
              "true,undefined");
    // The property set on s is seen through e.Sprite, so the accessor keeps one object per
    // component.
    EXPECT_EQ(Run("var s = e.Sprite; s.mine = 1; s === e.GetComponent('Sprite') && e.Sprite.mine"),
              "1");
    holder.RemoveComponent("Sprite");
    // After removal, the accessor and GetComponent give undefined again.
    EXPECT_EQ(Run("[e.HasComponent('Sprite'), String(e.Sprite), String(e.GetComponent('Sprite'))]"
                  ".join()"),
              "false,undefined,undefined");
}

TEST_F(ObjectWorld, SpaceObjectsKeepOneIdentityAndGoWithTheirSpace) {
    Space& side = t.game->CreateSpace("side");
    // cam and e are taken from the side space before it is destroyed.
    Run("var s = space('side'), cam = s.camera;"
        "var e = s.CreateEntity({name: 'resident'});");
    // A space keeps one object, reached alike through space(), through an entity's space, and by
    // its camera.
    EXPECT_EQ(Run("s === e.space && s === space('side') && cam === s.camera && s !== main"),
              "true");
    EXPECT_EQ(Run("String(s.paused)"), "false");
    // Only main stays unpaused.
    t.game->PauseAllExcept("main");
    EXPECT_EQ(Run("s.paused + ',' + main.paused"), "true,false");
    // The listener receives the owner entity and the event's data.
    Run("var heard = []; connect('space', 0, 'onAlarm', {owner_id: " +
        std::to_string(side.entities.front().id) +
        "}, function (who, data) { heard.push(who.name, data); });"
        "main.DispatchEvent('onAlarm', 'ring');");
    EXPECT_EQ(Run("heard.join()"), "resident,ring");
    // Once side is destroyed, every read and call on its objects gives undefined, and so do reads
    // on its resident entity.
    t.game->QueueSpaceForDestruction(side);
    t.game->DestroyPendingSpaces();
    EXPECT_EQ(Run("[s.paused, s.camera, s.GetAllEntities(), s.CreateEntity({name: 'late'}),"
                  " s.GetParallaxOffset(), e.name, e.space].map(String).join()"),
              "undefined,undefined,undefined,undefined,undefined,undefined,undefined");
}

} // namespace
} // namespace Trel
