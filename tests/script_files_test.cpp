/*
 * Tests how the first frame loads script libraries, component files and archetypes from a
 * temporary data folder. Each ScriptFiles test writes files through TempDataFolder and calls Load,
 * which points the game at that folder and runs LoadScriptsAndArchetypes. It then checks the
 * component types the registry holds and the console text gathered in `out`. Describe turns a
 * property table into "Kind value" strings, so a whole table can be compared as one map. The last
 * test drives the full game loop through a restart, showing that registered tables outlive the run
 * while script globals do not.
 */
#include "core/component.h"
#include "core/component_type.h"
#include "core/entity.h"
#include "core/space.h"
#include "data_folder.h"
#include "input/input.h"
#include "recording_console.h"
#include "script_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace Trel {
namespace {

using testing::ConsoleCapture;
using testing::Count;
using testing::ScriptWorld;
using testing::TempDataFolder;

// A registered property as "Kind value", for comparing whole tables.
std::string Describe(const PropertyInfo& info) {
    std::ostringstream out;
    // Each kind reads only its own member of the defaults. An unknown kind prints its raw enum
    // number, so a failing comparison still shows what was stored.
    switch (info.kind) {
    case PropertyKind::Bool:
        out << "Bool " << (info.defaults.scalar.asBool ? "true" : "false");
        break;
    case PropertyKind::Unsigned:
        out << "Unsigned " << info.defaults.scalar.asUnsigned;
        break;
    case PropertyKind::Int:
        out << "Int " << info.defaults.scalar.asInt;
        break;
    case PropertyKind::Float:
        out << "Float " << info.defaults.scalar.asFloat;
        break;
    case PropertyKind::String:
        out << "String '" << info.defaults.text << "'";
        break;
    case PropertyKind::Vector:
        out << "Vector " << info.defaults.vector.x << "," << info.defaults.vector.y;
        break;
    default:
        out << "kind " << static_cast<int>(info.kind);
        break;
    }
    return out.str();
}

// Keyed by property name in a std::map, so two tables compare equal whatever order the table
// iterates in.
std::map<std::string, std::string> Describe(const PropertyTable& table) {
    std::map<std::string, std::string> described;
    for (const auto& [name, info] : table)
        described[name] = Describe(info);
    return described;
}

// The first frame's script loading over a data folder of the test's making.
struct ScriptFiles : ScriptWorld {
    ScriptFiles() { capture.console.width = 0; }

    // Load can be called more than once in a test; each call loads whatever the folder holds at
    // that moment.
    void Load() {
        t.game->exeFolder = data.exeFolder.string();
        t.game->dataFolder = "/Data/";
        t.game->LoadScriptsAndArchetypes();
    }
    // A missing type records a failure but returns an empty table, so the comparison that follows
    // still runs and reports.
    PropertyTable PropertiesOf(const std::string& type) {
        const ComponentType* found = t.game->FindComponentType(type);
        EXPECT_NE(found, nullptr) << type;
        return found ? found->properties : PropertyTable{};
    }

    TempDataFolder data;
    ConsoleCapture capture;
    // A reference into the capture, so clearing it, as the registration cases do, resets what
    // Count sees.
    std::string& out = capture.console.text;
};

TEST_F(ScriptFiles, LibrariesRunInOrderAndAFailingOneCostsOnlyItself) {
    data.AddFile("Libraries/A.lib.js", "var order = ['A'];\nvar = 3;\n");
    data.AddFile("Libraries/B.lib.js", "var order = (globalThis.order || []).concat('B');");
    data.AddFile("Libraries/C.lib.js", "order.push('C');\nthrow new Error('late');\n");
    data.AddFile("Libraries/D.lib.js", "order.push('D');");
    data.AddFile("Components/Uses.js",
                 "var Uses = {properties: {n: {type: 3, defaultValue: order.length}}};");
    Load();
    EXPECT_EQ(Run("order.join()"), "B,C,D");
    // Libraries run before any component file.
    EXPECT_EQ(Describe(PropertiesOf("Uses")), (std::map<std::string, std::string>{{"n", "Int 3"}}));
    EXPECT_EQ(Count(out, " JavaScript Compilation Error : "), 1) << out;
    EXPECT_EQ(Count(out, "SyntaxError"), 1) << out;
    EXPECT_EQ(Count(out, "[12]A[7][12], Line Number 2 : [7][12]var = 3;\n"), 1) << out;
    EXPECT_EQ(Count(out, " JavaScript Run Error : "), 1) << out;
    EXPECT_EQ(Count(out, "Error: late"), 1) << out;
    EXPECT_EQ(Count(out, "[12]C[7][12], Line Number 2 : [7][12]throw new Error('late');\n"), 1)
        << out;
}

TEST_F(ScriptFiles, AComponentFileMakesWorkingComponents) {
    // rate has type 4 and default 2.5. label has type 5 and no default. Initialize throws with
    // entity.name and this.rate, which shows that the script instance sees its property values.
    data.AddFile("Components/Spinner.js",
                 "var Spinner = {\n"
                 "  properties: {rate: {type: 4, defaultValue: 2.5}, label: {type: 5}},\n"
                 "  Create: function(id) { return { Initialize: function(entity) {\n"
                 "    throw new Error('stuck ' + entity.name + ' ' + this.rate); } }; }\n"
                 "};\n");
    Load();
    Entity& entity = *t.game->CreateSpace("main").CreateEntity("wheel").Get();
    Component* spinner = entity.AddComponent("Spinner").Get();
    ASSERT_NE(spinner, nullptr) << out;
    EXPECT_EQ(spinner->GetFloat("rate"), 2.5f);
    // A String property with no default holds the text of undefined.
    EXPECT_EQ(spinner->GetString("label"), "undefined");
    entity.InitializeComponents();
    // Script errors name the component's file.
    EXPECT_EQ(Count(out, " JavaScript Initialize Error : "), 1) << out;
    EXPECT_EQ(Count(out, "Error: stuck wheel 2.5"), 1) << out;
    EXPECT_EQ(Count(out, "[12]Spinner[7][12], Line Number 4 : "), 1) << out;
    entity.Destroy();
}

TEST_F(ScriptFiles, DoneIsPrintedOnceAfterTheArchetypeFolderEvenWhenAllAreEmpty) {
    // With no files at all, the three headings still print in order, and the done line prints
    // exactly once, after the archetype heading.
    Load();
    const size_t archetypes = out.find("Loading Archetypes");
    ASSERT_NE(archetypes, std::string::npos) << out;
    EXPECT_LT(out.find("Loading Libraries"), out.find("Loading Components"));
    EXPECT_LT(out.find("Loading Components"), archetypes);
    EXPECT_EQ(Count(out, "[7]Done loading archetypes.\n"), 1) << out;
    EXPECT_GT(out.find("Done loading archetypes."), archetypes);
}

TEST_F(ScriptFiles, StrayFilesInTheFirstFrameFoldersAreSkippedWithAWarning) {
    // A file in Libraries without the .lib.js ending, and a .json in Archetypes, are each skipped
    // with a warning that names folder and file. The valid library next to them still runs.
    data.AddFile("Libraries/README", "not script");
    data.AddFile("Archetypes/Enemy.json", "{}");
    data.AddFile("Libraries/Kept.lib.js", "var kept = 1;");
    Load();
    EXPECT_EQ(Count(out, "Skipped Libraries/README"), 1) << out;
    EXPECT_EQ(Count(out, "Skipped Archetypes/Enemy.json"), 1) << out;
    EXPECT_EQ(Run("kept"), "1");
    EXPECT_EQ(Count(out, "Done loading archetypes."), 1);
}

TEST_F(ScriptFiles, PropertyDefaultsFollowTheirDeclaredKind) {
    // The expected table traces each conversion. 2.9 and -2.9 truncate toward zero to 2 and -2.
    // 4294967298, which is 2^32 + 2, wraps to 2, and -1 as Unsigned wraps to 4294967295. The
    // string 'no' is true. A Symbol gives an empty string, and a Vector default is ignored, giving
    // 0,0. A type given as '4' works like 4, with '1.5' read as 1.5. The numeric key 7 becomes
    // "7".
    data.AddFile("Components/Mover.js", R"(
var Mover = {properties: {
    speed: {type: 4, defaultValue: 2.5},
    label: {type: 5, defaultValue: 'x'},
    dir: {type: 6},
    aim: {type: 6, defaultValue: new Vector(3, 4)},
    count: {type: 3, defaultValue: 2.9},
    below: {type: 3, defaultValue: -2.9},
    wrapped: {type: 3, defaultValue: 4294967298},
    mask: {type: 2, defaultValue: -1},
    on: {type: 1, defaultValue: 'no'},
    off: {type: 1, defaultValue: ''},
    absent: {type: 5},
    symbol: {type: 5, defaultValue: Symbol('s')},
    typeAsText: {type: '4', defaultValue: '1.5'},
    7: {type: 1, defaultValue: 1},
}};)");
    Load();
    const ComponentType* type = t.game->FindComponentType("Mover");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, ComponentKind::User);
    EXPECT_EQ(type->name, "Mover");
    // Its components are made by the script component runtime.
    EXPECT_FALSE(type->Create(nullptr));
    EXPECT_EQ(Describe(type->properties), (std::map<std::string, std::string>{
                                              {"speed", "Float 2.5"},
                                              {"label", "String 'x'"},
                                              {"dir", "Vector 0,0"},
                                              {"aim", "Vector 0,0"},
                                              {"count", "Int 2"},
                                              {"below", "Int -2"},
                                              {"wrapped", "Int 2"},
                                              {"mask", "Unsigned 4294967295"},
                                              {"on", "Bool true"},
                                              {"off", "Bool false"},
                                              {"absent", "String 'undefined'"},
                                              {"symbol", "String ''"},
                                              {"typeAsText", "Float 1.5"},
                                              {"7", "Bool true"},
                                          }));
    // Script-declared properties are not bound to a native field or flag.
    for (const auto& [name, info] : type->properties) {
        EXPECT_EQ(info.field, nullptr) << name;
        EXPECT_FALSE(info.flag) << name;
    }
    // None of these declarations is rejected, odd as some of them are.
    EXPECT_EQ(out.find("Skipped property"), std::string::npos) << out;
}

TEST_F(ScriptFiles, ABadDeclarationCostsOnlyItsOwnProperty) {
    // Only good and last survive. Non-object entries (5, null), types 7, 8, 0 and -1, and a
    // missing type are each skipped with a message. The three throws, from a getter, from the
    // default's valueOf and from the type's valueOf, are each reported as a run error and drop
    // just that property. The inherited and non-enumerable entries are never read.
    data.AddFile("Components/Odd.js", R"(
var Odd = {properties: {
    good: {type: 3, defaultValue: 7},
    plain: 5,
    nothing: null,
    points: {type: 7},
    colour: {type: 8},
    zero: {type: 0},
    negative: {type: -1},
    untyped: {defaultValue: 1},
    get thrower() { throw new Error('no entry'); },
    badDefault: {type: 4, defaultValue: {valueOf() { throw new Error('no number'); }}},
    badType: {type: {valueOf() { throw new Error('no type'); }}},
    last: {type: 1, defaultValue: true},
}};
Object.setPrototypeOf(Odd.properties, {inherited: {type: 1}});
Object.defineProperty(Odd.properties, 'hidden', {value: {type: 1}, enumerable: false});
)");
    Load();
    EXPECT_EQ(Describe(PropertiesOf("Odd")),
              (std::map<std::string, std::string>{{"good", "Int 7"}, {"last", "Bool true"}}));
    for (const char* skipped :
         {"plain", "nothing", "points", "colour", "zero", "negative", "untyped"})
        EXPECT_EQ(Count(out, "Skipped property " + std::string(skipped) + " of component Odd"), 1)
            << skipped << "\n"
            << out;
    for (const char* thrown : {"no entry", "no number", "no type"})
        EXPECT_EQ(Count(out, std::string("Error: ") + thrown), 1) << thrown << "\n" << out;
    EXPECT_EQ(Count(out, " JavaScript Run Error : "), 3) << out;
}

TEST_F(ScriptFiles, AComponentIsRegisteredFromWhateverGlobalOfItsNameItLeaves) {
    // A source template, whether the type should end up registered, its property count, and the
    // message text expected once.
    struct Case {
        const char* source; // "@" stands for the type's name
        bool registered;
        size_t properties;
        const char* printed; // expected once on the console; null: the file is never named
    };
    // A type registers only from an object or function left as a global property, by var, by a
    // plain assignment or by a function declaration. let and class bindings are not properties of
    // globalThis, so they get a hint instead. A run error after the var still registers the type,
    // while undefined properties register silently with none.
    const Case cases[] = {
        {"var @ = {};", true, 0, nullptr},
        {"@ = {properties: {a: {type: 1}}};", true, 1, nullptr},
        {"function @() {}\n@.properties = {a: {type: 1}, b: {type: 2}};", true, 2, nullptr},
        {"var @ = {properties: {a: {type: 1}}};\nthrow new Error('after');", true, 1,
         " JavaScript Run Error : "},
        {"var @ = {properties: undefined};", true, 0, nullptr},
        {"var @ = {properties: 5};", true, 0, "has no properties"},
        {"var @ = {properties: null};", true, 0, "has no properties"},
        {"var @ = {get properties() { throw new Error('p'); }};", true, 0,
         " JavaScript Run Error : "},
        {"let @ = {properties: {a: {type: 1}}};", false, 0, "define the type with var"},
        {"class @ {}", false, 0, "define the type with var"},
        {"var @ = 3;", false, 0, "Skipped component"},
        {"", false, 0, "Skipped component"},
        {"var @ = {\n", false, 0, " JavaScript Compilation Error : "},
        // A file that stopped on an error is not blamed on how it defines
        // the type.
        {"let @ = {};\n@.x.y = 1;", false, 0, " JavaScript Run Error : "},
        {"class @ {\n", false, 0, " JavaScript Compilation Error : "},
        {"var @ = {properties: new Proxy({}, {ownKeys() { throw new Error('keys'); }})};", true, 0,
         " JavaScript Run Error : "},
        {"Object.defineProperty(globalThis, '@', {get() { throw new Error('g'); }});", false, 0,
         " JavaScript Run Error : "},
    };
    // Each case gets its own type name, because the registry keeps types from earlier Load calls.
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "Case" + std::to_string(++number);
        std::string source = c.source;
        // Replaces every "@", not just the first.
        for (size_t at = source.find('@'); at != std::string::npos; at = source.find('@'))
            source.replace(at, 1, name);
        const auto file = data.AddFile("Components/" + name + ".js", source);
        out.clear();
        Load();
        // The file is removed so later Loads do not run it again and print its name a second time.
        std::filesystem::remove(file);
        const ComponentType* type = t.game->FindComponentType(name);
        EXPECT_EQ(type != nullptr, c.registered) << source;
        if (type) {
            EXPECT_EQ(type->properties.size(), c.properties) << source;
        }
        // The case's name reaches the console exactly when the case expects a message.
        EXPECT_EQ(out.find(name) != std::string::npos, c.printed != nullptr) << source << "\n"
                                                                             << out;
        if (c.printed) {
            EXPECT_EQ(Count(out, c.printed), 1) << source << "\n" << out;
        }
        // The let/const/class hint appears only for the two cases that expect it, and never
        // alongside another error.
        const bool hinted = c.printed && std::string(c.printed) == "define the type with var";
        EXPECT_EQ(Count(out, "let, const or class"), hinted ? 1 : 0) << source << "\n" << out;
    }
}

TEST_F(ScriptFiles, AScriptComponentNamedLikeANativeTypeLeavesTheNativeTypeInPlace) {
    // A native Gauge with property lit is registered before loading. The script file of the same
    // name still runs, but the type stays System with its native table.
    t.game->RegisterComponentType(
        "Gauge", ComponentType("Gauge", nullptr, {{"lit", PropertyInfo::ForScript(true)}}));
    data.AddFile("Components/Gauge.js",
                 "var Gauge = {properties: {speed: {type: 4, defaultValue: 1}}};\n"
                 "var gaugeFileRan = true;");
    Load();
    EXPECT_EQ(Run("gaugeFileRan"), "true");
    const ComponentType* type = t.game->FindComponentType("Gauge");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, ComponentKind::System);
    EXPECT_EQ(Describe(type->properties),
              (std::map<std::string, std::string>{{"lit", "Bool true"}}));
}

// Whole runs: the registry outlives the run, the scripts' globals do not.
TEST(ScriptFileRuns, ARestartKeepsTheFirstRunsPropertyTable) {
    // Input::systemActions is global state, so it is saved here and restored after the run to keep
    // the restart action from reaching other tests.
    const ActionMap saved = Input::systemActions;
    TempDataFolder data;
    data.AddFile("Components/Mover.js",
                 "var Mover = {version: 1, properties: {speed: {type: 4, defaultValue: 1}}};");
    testing::TestGame t(/*release=*/false, data.exeFolder.string());
    ConsoleCapture capture;
    int frame = 0;
    std::vector<std::string> versions;
    // The restart action is true only once afterFrame has recorded frame 1.
    Input::systemActions["restart"] = [&] { return frame == 1; };
    // After every frame, the current Mover global's version is read. Frames 1 and 2 see 1, and
    // frame 3, after the restart, sees 2.
    t.graphics->afterFrame = [&](int frames) {
        frame = frames;
        Game& game = *t.game;
        ScriptEntry entry(game.isolate);
        v8::Local<v8::Value> version;
        ASSERT_TRUE(entry.Entered()
                        ->Global()
                        ->Get(entry.Entered(), ScriptString(game.isolate, "Mover"))
                        .ToLocalChecked()
                        .As<v8::Object>()
                        ->Get(entry.Entered(), ScriptString(game.isolate, "version"))
                        .ToLocal(&version));
        versions.push_back(ToStdString(game.isolate, version));
        // The file is rewritten before the restart so that the second run loads version 2 with a
        // changed table.
        if (frames == 1)
            data.AddFile("Components/Mover.js",
                         "var Mover = {version: 2, properties: {"
                         "speed: {type: 4, defaultValue: 9}, label: {type: 5}}};");
        // Quitting at frame 3 ends Run with Finished.
        if (frames == 3)
            game.Quit();
    };
    ::testing::internal::CaptureStdout();
    // The game's stdout is captured only to keep it quiet, and is discarded.
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    Input::systemActions = saved;
    // The restart answers in frame 2's debug actions. The second run ran the
    // changed file, yet the type kept its first table.
    EXPECT_EQ(versions, (std::vector<std::string>{"1", "1", "2"}));
    const ComponentType* type = t.game->FindComponentType("Mover");
    ASSERT_NE(type, nullptr);
    // The table still holds only speed at 1: the second run did not replace it. Two done lines
    // show that loading ran twice.
    EXPECT_EQ(Describe(type->properties),
              (std::map<std::string, std::string>{{"speed", "Float 1"}}));
    EXPECT_EQ(Count(capture.console.text, "Done loading archetypes."), 2);
}

} // namespace
} // namespace Trel
