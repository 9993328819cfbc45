/*
 * Tests script-defined component types end to end. ScriptComponents runs JavaScript that defines a
 * global object with a Create function, then registers a script ComponentType with a property
 * table. Entities add the type, take archetype values and initialise. Each test reads the result
 * back through script expressions built by InstanceOf, or through the component's typed getters
 * and setters. The cases cover defaults and archetype values written into the instance,
 * conversions between script values and property kinds, Create and Initialize failures reported on
 * the console, entities destroyed part-way through building, and the module object passed to
 * Initialize.
 */
#include "core/component.h"
#include "event_fixture.h"
#include "recording_console.h"
#include "script/user_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Trel {
namespace {

// A script world where tests define script component types the way a
// component file does: a global object with "Create", registered with its
// properties.
struct ScriptComponents : testing::EventWorld {
    // The source runs before registration, but Create is not looked up here: a type whose source
    // defines nothing still registers, and the failure appears only when a component is added.
    void Define(const std::string& typeName, const std::string& source,
                PropertyTable properties = {}) {
        Run(source);
        t.game->RegisterComponentType(typeName,
                                      ComponentType::ForScript(typeName, std::move(properties)));
    }

    // "Mover": a type with one property of every kind a script type keeps,
    // and two kinds it does not.
    void DefineMover(const std::string& extra = "") {
        // The extra text is spliced into the returned object literal after receiverIsGlobal, so
        // callers begin it with a comma.
        Define("Mover",
               "var Mover = { Create: function(id) {"
               "  return { id: id, receiverIsGlobal: this === globalThis" +
                   extra + " }; } };",
               {
                   {"flag", PropertyInfo::ForScript(true)},
                   {"mask", PropertyInfo::ForScript(7u)},
                   {"count", PropertyInfo::ForScript(-2)},
                   {"speed", PropertyInfo::ForScript(2.0f)},
                   {"label", PropertyInfo::ForScript(std::string("plain"))},
                   {"dir", PropertyInfo::ForScript(3.0f, 4.0f)},
                   {"tint", PropertyInfo(Field<Color>{})},
               });
    }

    // The instance of the entity's component, as scripts reach it.
    std::string InstanceOf(const Entity& entity, const std::string& typeName) {
        // Returns script source, not a value, so each Run evaluates the lookup afresh.
        return "Trel.FindEntityByID(" + std::to_string(entity.id) + ").GetComponent('" + typeName +
               "')";
    }
};

TEST_F(ScriptComponents, CreateMakesTheInstanceWithTheRegisteredDefaults) {
    DefineMover();
    Entity& entity = NewEntity("hero");
    const Handlet<Component> made = entity.AddComponent("Mover");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, ComponentKind::User);
    EXPECT_EQ(made->typeName, "Mover");
    EXPECT_EQ(made->owner.Get(), &entity);
    EXPECT_EQ(made->space, space);
    EXPECT_TRUE(made->alive);
    EXPECT_EQ(entity.GetComponent("Mover"), made);
    // A global var keeps the instance for the Run calls that follow.
    Run("var m = " + InstanceOf(entity, "Mover") + ";");
    // "Create" is called on the global object with the entity's id alone.
    EXPECT_EQ(Run("m.receiverIsGlobal + ' ' + m.id"), "true " + std::to_string(entity.id));
    // Each default reaches the instance as a script value; the float 2.0 prints as 2.
    EXPECT_EQ(Run("[m.flag, m.mask, m.count, m.speed, m.label].join(' ')"), "true 7 -2 2 plain");
    // Vector properties get no default, and a colour default is lost.
    EXPECT_EQ(Run("'dir' in m || 'tint' in m"), "false");
}

TEST_F(ScriptComponents, ArchetypeValuesComeOnTopOfTheDefaults) {
    DefineMover();
    Archetype runner;
    PropertyValue speed("speed", PropertyKind::Float);
    speed.scalar.asFloat = 5.0f;
    PropertyValue label("label", PropertyKind::String);
    label.text = "fast";
    // Only speed and label are overridden, so count keeps its registered default of -2.
    runner.components["Mover"] = {{"speed", speed}, {"label", label}};
    t.game->archetypes["Runner"] = runner;
    Entity& entity = NewEntity("runner");
    entity.ApplyArchetype("Runner");
    Component* mover = entity.GetComponent("Mover").Get();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->GetFloat("speed"), 5.0f);
    EXPECT_EQ(Run(InstanceOf(entity, "Mover") + ".speed + ' ' + " + InstanceOf(entity, "Mover") +
                  ".label + ' ' + " + InstanceOf(entity, "Mover") + ".count"),
              "5 fast -2");
}

struct InstanceRead {
    const char* assigned; // run as `m.<...>` on the instance
    const char* read;     // the typed getter and its result
    const char* expected;
};

TEST_F(ScriptComponents, TypedGettersConvertTheInstanceProperties) {
    DefineMover();
    Entity& entity = NewEntity("hero");
    Component& mover = *entity.AddComponent("Mover").Get();
    // Maps a case's read text to one getter call; floats go through std::to_string, which prints
    // six decimals, giving 2.500000 and nan.
    const auto read = [&](const std::string& which) -> std::string {
        if (which == "GetBool flag")
            return mover.GetBool("flag") ? "true" : "false";
        if (which == "GetUnsigned mask")
            return std::to_string(mover.GetUnsigned("mask"));
        if (which == "GetInt count")
            return std::to_string(mover.GetInt("count"));
        if (which == "GetFloat speed")
            return std::to_string(mover.GetFloat("speed"));
        if (which == "GetString label")
            return mover.GetString("label");
        if (which == "GetFloat count")
            return std::to_string(mover.GetFloat("count"));
        if (which == "GetInt missing")
            return std::to_string(mover.GetInt("missing"));
        if (which == "GetString missing")
            return "[" + mover.GetString("missing") + "]";
        return "unknown read " + which;
    };
    // Expected conversions: fractions truncate toward zero, so 3.7 gives 3 and -3.7 gives -3; 2^32
    // + 5 wraps to 5; a non-number gives 0; -1 read as unsigned gives 4294967295; strings are
    // parsed for floats; truthiness decides bools; strings come from toString.
    const InstanceRead cases[] = {
        {"count = 3.7", "GetInt count", "3"},
        {"count = -3.7", "GetInt count", "-3"},
        {"count = Math.pow(2, 32) + 5", "GetInt count", "5"},
        {"count = 'many'", "GetInt count", "0"},
        {"mask = -1", "GetUnsigned mask", "4294967295"},
        {"speed = '2.5'", "GetFloat speed", "2.500000"},
        {"speed = undefined", "GetFloat speed", "nan"},
        {"flag = 'yes'", "GetBool flag", "true"},
        {"flag = 0", "GetBool flag", "false"},
        {"label = 12", "GetString label", "12"},
        {"label = {toString() { return 'made'; }}", "GetString label", "made"},
        // A property of another kind, or missing from the table, reads the
        // kind's zero.
        {"count = 9", "GetFloat count", "0.000000"},
        {"missing = 9", "GetInt missing", "0"},
        {"missing = 'x'", "GetString missing", "[]"},
    };
    for (const InstanceRead& c : cases) {
        SCOPED_TRACE(c.assigned);
        // Assignments pile up on the same instance, so later cases see values left by earlier
        // ones.
        Run(InstanceOf(entity, "Mover") + "." + c.assigned);
        EXPECT_EQ(read(c.read), c.expected);
    }
    // A script type keeps neither dir nor tint: the vector reads zero, the colour's channels are
    // expected to sum to 4, and a point-list read of dir is empty.
    const Vector2 dir = mover.GetVector("dir");
    EXPECT_EQ(dir.x, 0.0f);
    EXPECT_EQ(dir.y, 0.0f);
    const Color tint = mover.GetColor("tint");
    EXPECT_EQ(tint.r + tint.g + tint.b + tint.a, 4.0f);
    EXPECT_TRUE(mover.GetPointList("dir").empty());
}

TEST_F(ScriptComponents, TypedSettersWriteTheInstanceOnlyForTheirKind) {
    DefineMover();
    Entity& entity = NewEntity("hero");
    Component& mover = *entity.AddComponent("Mover").Get();
    mover.SetBool("flag", false);
    // The largest unsigned value must survive the trip into script and back as 4294967295.
    mover.SetUnsigned("mask", 4294967295u);
    mover.SetInt("count", -4);
    mover.SetFloat("speed", 0.5f);
    mover.SetString("label", "slow");
    // Another kind's setter, an unknown name and the kinds a script type does
    // not keep store nothing.
    mover.SetFloat("count", 9.0f);
    mover.SetInt("missing", 1);
    mover.SetVector("dir", 1.0f, 2.0f);
    mover.SetColor("tint", 0.0f, 0.0f, 0.0f, 0.0f);
    Run("var m = " + InstanceOf(entity, "Mover") + ";");
    // Only the five kept kinds, each written by its own setter, show up in the instance.
    EXPECT_EQ(Run("[m.flag, m.mask, m.count, m.speed, m.label].join(' ')"),
              "false 4294967295 -4 0.5 slow");
    EXPECT_EQ(Run("'missing' in m || 'dir' in m || 'tint' in m"), "false");
}

TEST_F(ScriptComponents, ThrowingInstancePropertiesAreReportedAndReadAsZero) {
    DefineMover(", get speed() { throw new Error('no speed'); },"
                "  set label(v) { throw new Error('no label'); }");
    Entity& entity = NewEntity("hero");
    // The capture starts before AddComponent so errors raised while writing defaults are counted.
    testing::ConsoleCapture capture;
    Component* mover = entity.AddComponent("Mover").Get();
    ASSERT_NE(mover, nullptr);
    // A getter that throws is reported and read as zero; writing the speed default did not call
    // the getter, since its error appears only once.
    EXPECT_EQ(mover->GetFloat("speed"), 0.0f);
    mover->SetString("label", "x");
    EXPECT_EQ(testing::Count(capture.console.text, "Error: no speed"), 1);
    // Once for the default, once for the write.
    EXPECT_EQ(testing::Count(capture.console.text, "Error: no label"), 2);
}

TEST_F(ScriptComponents, TheFirstCreateOfARunServesTheRestOfIt) {
    DefineMover();
    NewEntity("first").AddComponent("Mover");
    Run("Mover.Create = function() { return { replaced: true }; };");
    Entity& second = NewEntity("second");
    ASSERT_TRUE(second.AddComponent("Mover"));
    // The second instance lacks replaced, so the Create found for the first component is still the
    // one called.
    EXPECT_EQ(Run(InstanceOf(second, "Mover") + ".replaced"), "undefined");
}

struct FailedCreate {
    const char* source; // NAME stands for the type's name
    const char* reported;
};

TEST_F(ScriptComponents, AFailedCreateIsReportedAndMakesNothing) {
    // Each source fails at a different step: no global, a non-object global, no Create, a
    // non-function Create, a throwing Create, a non-object result, and a Proxy result that throws.
    const FailedCreate cases[] = {
        {"", "The global object has no object named NAME"},
        {"var NAME = 5;", "The global object has no object named NAME"},
        {"var NAME = {};", "NAME.Create is not a function."},
        {"var NAME = { Create: 5 };", "NAME.Create is not a function."},
        {"var NAME = { Create: function() { throw new Error('refused'); } };",
         "Error: refused[7]\n[12]test.js[7][12], Line Number 1 : "},
        {"var NAME = { Create: function() { return 7; } };",
         "NAME.Create returned 7, not an object."},
        {"var NAME = { Create: function() {} };", "NAME.Create returned undefined, not an object."},
        {"var NAME = { Create: function() { return null; } };",
         "NAME.Create returned null, not an object."},
        // Asking the result for its "Initialize" throws.
        {"var NAME = { Create: function() {"
         "  return new Proxy({}, { has() { throw new Error('no has'); } }); } };",
         "Error: no has"},
    };
    int number = 0;
    for (const FailedCreate& c : cases) {
        SCOPED_TRACE(c.source);
        // A fresh name per case keeps one case's global or cached Create from serving the next.
        const std::string typeName = "Ghost" + std::to_string(number++);
        std::string source = c.source;
        std::string reported = c.reported;
        // Every NAME in both the source and the expected message becomes the type name; searching
        // again from the start ends because type names contain no NAME.
        for (std::string* text : {&source, &reported})
            for (size_t at = text->find("NAME"); at != std::string::npos; at = text->find("NAME"))
                text->replace(at, 4, typeName);
        Define(typeName, source);
        // The capture begins after Define so only messages from adding the component are counted.
        testing::ConsoleCapture capture;
        Entity& entity = NewEntity("haunted");
        EXPECT_FALSE(entity.AddComponent(typeName));
        EXPECT_FALSE(entity.HasComponent(typeName));
        // Exactly one Create error header per failed add, with the case's own message somewhere in
        // the text.
        EXPECT_EQ(testing::Count(capture.console.text, "JavaScript Create Error : "), 1);
        EXPECT_NE(capture.console.text.find(reported), std::string::npos) << capture.console.text;
    }
}

TEST_F(ScriptComponents, ACreateThatDestroysItsEntityGivesNothing) {
    Define("Doomed", "var Doomed = { Create: function(id) {"
                     "  Trel.FindEntityByID(id).Destroy(); return {}; } };");
    DefineMover();
    Archetype both;
    both.components["Doomed"] = {};
    both.components["Mover"] = {};
    t.game->archetypes["Both"] = both;
    Entity& entity = NewEntity("doomed");
    entity.ApplyArchetype("Both");
    EXPECT_FALSE(entity.alive);
    // The dead entity takes no component after the one whose Create killed it.
    EXPECT_TRUE(entity.components.empty());
    // The destroyed entity can no longer be found from script.
    EXPECT_EQ(Run("typeof Trel.FindEntityByID(" + std::to_string(entity.id) + ")"), "undefined");
}

// A space's "CreateEntity" whose archetype's script component destroys the
// new entity, in its "Create", a property setter or its "Initialize": the
// call gives undefined and the space goes on making entities.
TEST_F(ScriptComponents, CreateEntityGivesNothingWhenItsArchetypeDestroysTheEntity) {
    // Three ways to destroy the new entity: in Create, in the setter that receives the speed
    // default of 1.0, and in Initialize.
    Define("InCreate", "var InCreate = { Create: function(id) {"
                       "  Trel.FindEntityByID(id).Destroy(); return {}; } };");
    Define("InSetter",
           "var InSetter = { Create: function(id) {"
           "  return { set speed(v) { Trel.FindEntityByID(id).Destroy(); } }; } };",
           {{"speed", PropertyInfo::ForScript(1.0f)}});
    Define("InInitialize", "var InInitialize = { Create: function() {"
                           "  return { Initialize: function(e) { e.Destroy(); } }; } };");
    for (const char* typeName : {"InCreate", "InSetter", "InInitialize"}) {
        Archetype doomed;
        doomed.components[typeName] = {};
        t.game->archetypes[typeName] = doomed;
    }
    Run("var main = Trel.FindSpaceByName('main');");
    const char* const calls[] = {
        "main.CreateEntity({name: 'doomed', archetype: 'InCreate'})",
        "main.CreateEntity({name: 'doomed', archetype: 'InCreate', position: {x: 1, y: 2}})",
        "main.CreateEntity({name: 'doomed', archetype: 'InSetter', position: {x: 1, y: 2}})",
        "main.CreateEntity({name: 'doomed', archetype: 'InInitialize', position: {x: 1, y: 2}})",
    };
    for (const char* call : calls) {
        // The typeof of the call's result must be undefined for every destroy point, and no live
        // entity may keep the name.
        EXPECT_EQ(Run("typeof " + std::string(call)), "undefined") << call;
        EXPECT_FALSE(space->FindEntityByName("doomed")) << call;
        // The space's last entity is the one just made, and it must be dead.
        EXPECT_FALSE(space->entities.back().alive) << call;
    }
    // A following CreateEntity still works and applies its position, reading back y as 2.
    EXPECT_EQ(
        Run("main.CreateEntity({name: 'next', position: {x: 1, y: 2}}).transform.translation.y"),
        "2");
}

// Instance setters of which the given call destroys the entity: calls 1 and
// 2 write the defaults, 3 and 4 the archetype's values. The defaults are all
// written to the new instance; nothing is written once the component has
// joined its entity and gone with it.
TEST_F(ScriptComponents, AnInstanceSetterMayDestroyTheEntity) {
    const struct {
        int call;
        const char* log;
    } cases[] = {{1, "2 destroyed"}, {3, "3 destroyed"}};
    // Traces: with call 1 the first default write destroys the entity, yet the second default
    // write still runs, calls reaching 2, and logs destroyed again, so the log has 2 entries. With
    // call 3 the two default writes log their names, the first archetype write destroys, and the
    // last archetype write never runs, leaving 3.
    for (const auto& [call, expected] : cases) {
        SCOPED_TRACE(call);
        const std::string typeName = "Fragile" + std::to_string(call);
        Define(typeName,
               "var " + typeName +
                   " = { Create: function(id) { return { id: id, calls: 0,"
                   "  count: function(name) {"
                   "    if (++this.calls < " +
                   std::to_string(call) +
                   ") { log.push(name); return; }"
                   "    log.push('destroyed'); Trel.FindEntityByID(this.id).Destroy(); },"
                   "  set speed(v) { this.count('speed'); },"
                   "  set label(v) { this.count('label'); } }; } };",
               {{"speed", PropertyInfo::ForScript(1.0f)},
                {"label", PropertyInfo::ForScript(std::string("plain"))}});
        Archetype fragile;
        // The archetype values are left at their zero contents; their presence alone makes two
        // more setter calls.
        PropertyValue speed("speed", PropertyKind::Float);
        PropertyValue label("label", PropertyKind::String);
        fragile.components[typeName] = {{"speed", speed}, {"label", label}};
        t.game->archetypes[typeName] = fragile;
        // log is a global reset per case so counts do not carry over.
        Run("log = [];");
        Entity& entity = NewEntity("fragile");
        entity.ApplyArchetype(typeName);
        EXPECT_FALSE(entity.alive);
        EXPECT_TRUE(entity.components.empty());
        // Nothing reaches a removed component's instance.
        EXPECT_EQ(Run("log.length + ' ' + log[log.length - 1]"), expected);
    }
}

TEST_F(ScriptComponents, InitializeGetsTheEntityAndTheModule) {
    DefineMover(", Initialize: function(entity, module) {"
                "  log.push(this.id + ' ' + entity.name + ' ' +"
                "           (module === entity.GetModule_CPP('Mover')) + ' ' +"
                "           (this === entity.GetComponent('Mover'))); }");
    Entity& entity = NewEntity("hero");
    entity.AddComponent("Mover");
    // Initialize runs only on this explicit call, not when the component is added, since the log
    // must hold a single entry.
    entity.InitializeComponents();
    // One log entry holding the id, the name and two true checks: the module equals
    // GetModule_CPP's and this is the component's instance.
    EXPECT_EQ(Run("log.join()"), std::to_string(entity.id) + " hero true true");
}

TEST_F(ScriptComponents, GetModuleAnswersOnlyForScriptComponents) {
    DefineMover();
    Entity& entity = NewEntity("hero");
    entity.AddComponent("Mover");
    Run("var e = Trel.FindEntityByID(" + std::to_string(entity.id) + ");");
    EXPECT_EQ(Run("typeof e.GetModule_CPP('Mover')"), "object");
    // The same module object comes back on each call.
    EXPECT_EQ(Run("e.GetModule_CPP('Mover') === e.GetModule_CPP('Mover')"), "true");
    EXPECT_EQ(Run("typeof e.GetModule_CPP('Sprite')"), "undefined");
    EXPECT_EQ(Run("typeof e.GetModule_CPP()"), "undefined");
    Run("var module = e.GetModule_CPP('Mover'); e.Destroy();");
    // After Destroy the module lookup gives undefined even for a type the entity had.
    EXPECT_EQ(Run("typeof e.GetModule_CPP('Mover')"), "undefined");
}

TEST_F(ScriptComponents, AddPropertyExtendsTheTableButKeepsRegisteredKinds) {
    DefineMover(", Initialize: function(entity, module) {"
                "  this.extra = 1.5; this.speed = 8;"
                "  module.AddProperty('extra', 4);"
                "  module.AddProperty('speed', 5);"
                "  module.AddProperty('odd', 7.9);"
                "  log.push(String(module.AddProperty('more', 3))); }");
    Entity& entity = NewEntity("hero");
    Component& mover = *entity.AddComponent("Mover").Get();
    entity.InitializeComponents();
    // AddProperty gives undefined back to script.
    EXPECT_EQ(Run("log.join()"), "undefined");
    // extra takes the Float kind and keeps the 1.5 already set on the instance, and speed keeps
    // its registered Float kind and the 8 written before the call; the numbers passed to
    // AddProperty are not written.
    EXPECT_EQ(mover.properties.at("extra").kind, PropertyKind::Float);
    EXPECT_EQ(mover.GetFloat("extra"), 1.5f);
    EXPECT_EQ(mover.properties.at("speed").kind, PropertyKind::Float);
    EXPECT_EQ(mover.GetFloat("speed"), 8.0f);
    EXPECT_EQ(mover.properties.at("odd").kind, PropertyKind::PointList);
    EXPECT_EQ(mover.properties.at("more").kind, PropertyKind::Int);
}

TEST_F(ScriptComponents, AKeptModuleIgnoresAddPropertyOnceItsComponentIsGone) {
    DefineMover(", Initialize: function(entity, module) { kept = module; }");
    Run("var kept;");
    Entity& first = NewEntity("first");
    first.AddComponent("Mover");
    first.InitializeComponents();
    first.Destroy();
    // The next component may take over the first one's memory and cell.
    Entity& second = NewEntity("second");
    Component& mover = *second.AddComponent("Mover").Get();
    // The stale module's AddProperty neither throws nor stops the script, and adds nothing to the
    // component that replaced it.
    EXPECT_EQ(Run("kept.AddProperty('late', 4); 'done'"), "done");
    EXPECT_EQ(mover.properties.count("late"), 0u);
}

TEST_F(ScriptComponents, AThrowingInitializeIsReportedAndTheNextEntityStillInitialises) {
    Define("Touchy", "var Touchy = { Create: function(id) { return { id: id,\n"
                     "  Initialize: function() {\n"
                     "    if (this.id % 2 == 0) throw new Error('bad start ' + this.id);\n"
                     "    log.push('started ' + this.id); } }; } };");
    Entity& first = NewEntity("first");
    Entity& second = NewEntity("second");
    first.AddComponent("Touchy");
    second.AddComponent("Touchy");
    testing::ConsoleCapture capture;
    first.InitializeComponents();
    second.InitializeComponents();
    // The throw depends on an even id; this checks the first entity really took the throwing
    // branch.
    ASSERT_EQ(first.id % 2, 0);
    EXPECT_NE(capture.console.text.find("JavaScript Initialize Error : "), std::string::npos);
    EXPECT_NE(capture.console.text.find("Error: bad start " + std::to_string(first.id)),
              std::string::npos);
    EXPECT_NE(capture.console.text.find(
                  "[12]test.js[7][12], Line Number 3 : [7][12]    if (this.id % 2 == 0) throw"),
              std::string::npos)
        << capture.console.text;
    // The throw is reported but the component stays, and the second entity's Initialize still
    // runs.
    EXPECT_TRUE(first.HasComponent("Touchy"));
    EXPECT_EQ(Run("log.join()"), "started " + std::to_string(second.id));
}

TEST_F(ScriptComponents, AnInitializeThatIsNotAFunctionIsReported) {
    DefineMover(", Initialize: 'soon'");
    Entity& entity = NewEntity("hero");
    entity.AddComponent("Mover");
    testing::ConsoleCapture capture;
    entity.InitializeComponents();
    EXPECT_EQ(testing::Count(capture.console.text, "JavaScript Initialize Error : "), 1);
    // A non-function Initialize is reported once and the component is kept.
    EXPECT_TRUE(entity.HasComponent("Mover"));
}

TEST_F(ScriptComponents, EditModeBuildsTheComponentWithoutInitializingIt) {
    DefineMover(", Initialize: function() { log.push('initialized'); }");
    t.game->editMode = true;
    Entity& entity = NewEntity("hero");
    ASSERT_TRUE(entity.AddComponent("Mover"));
    entity.InitializeComponents();
    // Edit mode still builds the component, but InitializeComponents calls no Initialize.
    EXPECT_EQ(Run("log.length"), "0");
}

TEST_F(ScriptComponents, AnInitializeThatDestroysItsEntityEndsTheWalk) {
    // Name order: "A" runs first and destroys the entity; "B" never starts.
    Define("A", "var A = { Create: function(id) { return { id: id,"
                "  Initialize: function(entity) { entity.Destroy(); this.after = 1;"
                "    log.push('A ' + entity.name); } }; } };");
    Define("B", "var B = { Create: function() { return {"
                "  Initialize: function() { log.push('B'); } }; } };");
    Entity& entity = NewEntity("short");
    entity.AddComponent("A");
    entity.AddComponent("B");
    entity.InitializeComponents();
    EXPECT_FALSE(entity.alive);
    // A finishes its own body after Destroy, but B never runs and the entity ends with no
    // components.
    EXPECT_TRUE(entity.components.empty());
    // The entity object reads as gone once its entity is destroyed.
    EXPECT_EQ(Run("log.join()"), "A undefined");
}

} // namespace
} // namespace Trel
