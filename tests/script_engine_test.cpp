/*
 * Tests the script layer's V8 bindings and the per-run lifetime of the script engine. Each
 * ScriptWorld fixture installs globals or templates in SetUp, and tests call Run, which evaluates
 * source in the world's context and returns the result as text. TaggedObjects binds a Gadget
 * through a recycled handle cell and a Space through its address, then checks that callbacks
 * answer only their own receiver. Conversions exposes the value converters as global functions
 * that print what they produced, and ErrorReports swaps in a recording console to capture
 * ReportScriptError's output. ScriptRuns drives whole game runs, and a hand-made pair of runs, to
 * check contexts and kept handles across isolate disposal.
 */
#include "core/console_log.h"
#include "core/space.h"
#include "input/input.h"
#include "recording_console.h"
#include "script/script_object.h"
#include "script/value_objects.h"
#include "script_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Trel {
namespace {

using testing::DataOf;
using testing::ScriptWorld;

// Poke only increments this counter, so a test can tell whether any call reached the object.
struct Gadget {
    int pokes = 0;
};

// Two test types with engine templates: one reached through a handle cell,
// one through its address.
struct TaggedObjects : ScriptWorld {
    void SetUp() override {
        ScriptWorld::SetUp();
        // The cell is taken before the script object exists so BindCell below has something to
        // point at; releasing it in a test cuts the script object off from the gadget.
        gadgetCell = cells.Acquire(&gadget);
        ScriptEntry entry(isolate);
        const v8::Local<v8::Context> context = entry.Entered();
        const v8::Local<v8::ObjectTemplate> gadgets = gadgetTemplate.Build(isolate);
        gadgets->Set(ScriptString(isolate, "Poke"),
                     v8::FunctionTemplate::New(isolate, [](const auto& info) {
                         // A receiver of another type, or a cell no longer serving this object,
                         // gives null here; no return value is set and script sees undefined.
                         if (Gadget* found = CellOf<Gadget>(info.This(), GadgetType()).Get())
                             info.GetReturnValue().Set(++found->pokes);
                     }));
        const v8::Local<v8::ObjectTemplate> spaces = spaceTemplate.Build(isolate);
        spaces->Set(ScriptString(isolate, "Name"),
                    v8::FunctionTemplate::New(isolate, [](const auto& info) {
                        // The Space binding holds a bare address, so the type tag checked by
                        // AddressOf is the only guard against foreign receivers.
                        if (Space* found = AddressOf<Space>(info.This(), SpaceType()))
                            info.GetReturnValue().Set(ScriptString(info.GetIsolate(), found->name));
                    }));
        // The gadget global is the Scriptable's kept object, which later tests expect to be
        // reused; the space global is a fresh template instance with no keeper.
        const v8::Local<v8::Object> gadgetObject = scriptable.GetInstance(gadgetTemplate);
        BindCell(gadgetObject, gadgetTemplate.type, gadgetCell);
        const v8::Local<v8::Object> spaceObject = spaceTemplate.NewInstance(context);
        BindAddress(spaceObject, spaceTemplate.type, &space);
        context->Global()->Set(context, ScriptString(isolate, "gadget"), gadgetObject).Check();
        context->Global()->Set(context, ScriptString(isolate, "space"), spaceObject).Check();
        // The callbacks are captureless lambdas passed as plain V8 function callbacks, so they
        // reach the templates' types through this static rather than through this.
        instance = this;
    }
    void TearDown() override {
        // The kept object and both templates hold handles made in this fixture's world; they are
        // let go before the base fixture tears that world down.
        scriptable.ReleaseScriptObject();
        gadgetTemplate.Release();
        spaceTemplate.Release();
        ScriptWorld::TearDown();
    }
    static const ScriptType& GadgetType() { return instance->gadgetTemplate.type; }
    static const ScriptType& SpaceType() { return instance->spaceTemplate.type; }

    // Set in each SetUp and never cleared, so it is only meaningful while a TaggedObjects test
    // runs.
    static inline TaggedObjects* instance = nullptr;
    ScriptTemplate gadgetTemplate{"Gadget"};
    ScriptTemplate spaceTemplate{"Space"};
    CellRecycler<Gadget> cells;
    Gadget gadget;
    HandleCell<Gadget>* gadgetCell = nullptr;
    Space space{"main"};
    Scriptable scriptable;
};

TEST_F(TaggedObjects, CallbacksIgnoreReceiversOfAnotherKind) {
    // Both methods first work on their own receiver, so every undefined below comes from the type
    // check rather than a broken binding.
    ASSERT_EQ(Run("gadget.Poke()"), "1");
    ASSERT_EQ(Run("space.Name()"), "main");
    // Covers plain objects, other engine value types, an object whose prototype is gadget, a
    // constructor, the global object and primitives.
    const char* receivers[] = {
        "space",     "{}", "new Vector()", "new Color()", "Object.create(gadget)", "globalThis",
        "undefined", "7",  "'text'",       "Vector",      "tintlessColor()"};
    Run("function tintlessColor() { return new Color(); }");
    for (const char* receiver : receivers) {
        EXPECT_EQ(Run(std::string("gadget.Poke.call(") + receiver + ")"), "undefined") << receiver;
        // space is skipped for Name because space.Name.call(space) is the one valid call and would
        // return main.
        if (std::string(receiver) != "space") {
            EXPECT_EQ(Run(std::string("space.Name.call(") + receiver + ")"), "undefined")
                << receiver;
        }
    }
    EXPECT_EQ(Run("space.Name.call(gadget)"), "undefined");
    // Still 1 from the first call: not even Object.create(gadget), which inherits Poke, counts as
    // a gadget.
    EXPECT_EQ(gadget.pokes, 1);
}

TEST_F(TaggedObjects, AHandleCellServingANewObjectIsGoneForOldScriptObjects) {
    Gadget next;
    // After release the bound object sees nothing; the recycler then hands the same cell to next,
    // yet the old object still sees undefined, so a reused cell is told apart from its earlier use
    // by more than its address.
    cells.Release(gadgetCell);
    EXPECT_EQ(Run("gadget.Poke()"), "undefined");
    EXPECT_EQ(cells.Acquire(&next), gadgetCell);
    EXPECT_EQ(Run("gadget.Poke()"), "undefined");
    EXPECT_EQ(next.pokes, 0);
}

TEST_F(TaggedObjects, TheKeptObjectIsReusedUntilReleased) {
    ScriptEntry entry(isolate);
    const v8::Local<v8::Object> first = scriptable.GetInstance(gadgetTemplate);
    // StrictEquals means the very same object comes back, not an equal copy.
    EXPECT_TRUE(first->StrictEquals(scriptable.GetInstance(gadgetTemplate)));
    // A property set from script through the gadget global shows up on first, so the global bound
    // in SetUp is this same kept object.
    Run("gadget.note = 'kept'");
    EXPECT_EQ(
        ToStdString(isolate,
                    first->Get(entry.Entered(), ScriptString(isolate, "note")).ToLocalChecked()),
        "kept");
    scriptable.ReleaseScriptObject();
    // Once released, the next request builds a new object.
    EXPECT_FALSE(first->StrictEquals(scriptable.GetInstance(gadgetTemplate)));
}

struct Conversions : ScriptWorld {
    void SetUp() override {
        ScriptWorld::SetUp();
        SetGlobalFunction(
            "text",
            [](const auto& info) {
                // The angle brackets make an empty conversion result show as <> instead of looking
                // like a missing return value.
                info.GetReturnValue().Set(ScriptString(
                    info.GetIsolate(), "<" + ToStdString(info.GetIsolate(), info[0]) + ">"));
            },
            nullptr);
        // Whether the text of a string matches what V8's own conversion
        // gives, byte for byte.
        SetGlobalFunction(
            "sameText",
            [](const auto& info) {
                // V8's own UTF-8 conversion is the reference; passing its length keeps embedded
                // NULs in the comparison.
                const v8::String::Utf8Value reference(info.GetIsolate(), info[0]);
                info.GetReturnValue().Set(ToStdString(info.GetIsolate(), info[0]) ==
                                          std::string(*reference, size_t(reference.length())));
            },
            nullptr);
        SetGlobalFunction(
            "numbers",
            [](const auto& info) {
                v8::Isolate* isolate = info.GetIsolate();
                // to_string prints doubles with six decimals, so -2.75 appears as -2.750000 and
                // NaN as nan.
                const std::string joined = std::to_string(ToNumber(isolate, info[0])) + "|" +
                                           std::to_string(ToInt32(isolate, info[0])) + "|" +
                                           std::to_string(ToLow32Bits(isolate, info[0])) + "|" +
                                           std::to_string(ToBool(isolate, info[0]));
                info.GetReturnValue().Set(ScriptString(isolate, joined));
            },
            nullptr);
        SetGlobalFunction(
            "point",
            [](const auto& info) {
                const auto point = ScriptToVec2(info.GetIsolate(), info[0]);
                // With no point, nothing is returned and script sees undefined; an exception from
                // a getter propagates to the script instead.
                if (point)
                    info.GetReturnValue().Set(
                        ScriptString(info.GetIsolate(),
                                     std::to_string(point->x) + "," + std::to_string(point->y)));
            },
            nullptr);
    }
};

TEST_F(Conversions, TextOfAnyValue) {
    const struct {
        const char* argument;
        const char* expected;
    } cases[] = {
        {"'abc'", "<abc>"},
        {"1.5", "<1.5>"},
        {"", "<undefined>"},
        {"null", "<null>"},
        {"{}", "<[object Object]>"},
        {"Symbol('s')", "<>"},
        {"{toString() { throw 1; }}", "<>"},
        {"Object.create(null)", "<>"},
        {"[1, [2, 3]]", "<1,2,3>"},
    };
    // Symbols, a throwing toString and a null-prototype object all fail conversion and give empty
    // text.
    for (const auto& each : cases)
        EXPECT_EQ(Run(std::string("text(") + each.argument + ")"), each.expected) << each.argument;
    // a, NUL, b in brackets gives five characters: the embedded NUL survives the conversion.
    EXPECT_EQ(Run("text('a\\0b').length"), "5");
    // Short strings take their own way: around its length limit, with
    // characters of every width, lone surrogates and strings made of parts.
    for (const char* text :
         {"''", "'a\\0b'", "'\\u00e9'.repeat(40)", "'\\u20ac'.repeat(40)", "'\\u20ac'.repeat(41)",
          "'\\ud83d\\ude00'.repeat(20)", "'a\\ud800b\\udc00'",
          "'x'.repeat(30) + '\\u20ac'.repeat(10)", "'y'.repeat(1000)"})
        EXPECT_EQ(Run(std::string("sameText(") + text + ")"), "true") << text;
    // The failed conversions above threw inside the conversion; nothing is
    // left pending for the calling script.
    EXPECT_EQ(Run("try { text(Symbol()); 'fine' } catch (e) { 'threw' }"), "fine");
}

// Traced: -2.75 truncates to -2 for ToInt32, while ToLow32Bits gives its two's complement 2^32 - 2
// = 4294967294; 4294967297 is 2^32 + 1, so both give 1. 'x' is NaN as a number but true as a flag.
TEST_F(Conversions, NumbersIntegersAndFlags) {
    const struct {
        const char* argument;
        const char* expected;
    } cases[] = {
        {"", "nan|0|0|0"},
        {"'12'", "12.000000|12|12|1"},
        {"-2.75", "-2.750000|-2|4294967294|1"},
        {"4294967297", "4294967297.000000|1|1|1"},
        {"NaN", "nan|0|0|0"},
        {"'x'", "nan|0|0|1"},
        {"{}", "nan|0|0|1"},
    };
    // In the throwing case valueOf runs three times, once each for the number, the int32 and the
    // low bits; ToBool never calls it because any object is truthy.
    for (const auto& each : cases)
        EXPECT_EQ(Run(std::string("numbers(") + each.argument + ")"), each.expected)
            << each.argument;
    // A throwing valueOf: the defaults are used and the script sees its error.
    EXPECT_EQ(Run("var calls = 0;"
                  "try { numbers({valueOf() { ++calls; throw 'bad'; }}) } catch (e) { e + calls }"),
              "bad3");
}

// A missing y reads as nan rather than failing the whole point, while undefined and null give no
// point at all.
TEST_F(Conversions, PointsFromAnyObject) {
    const struct {
        const char* argument;
        const char* expected;
    } cases[] = {
        {"{x: 1, y: '2'}", "1.000000,2.000000"},
        {"{x: 0.1}", "0.100000,nan"},
        {"new Vector()", "nan,nan"},
        {"undefined", "undefined"},
        {"null", "undefined"},
        {"{get x() { throw 'no'; }, y: 3}", "threw: no"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(Run(std::string("point(") + each.argument + ")"), each.expected) << each.argument;
}

struct ErrorReports : ScriptWorld {
    void SetUp() override {
        ScriptWorld::SetUp();
        // SetConsole returns the output it replaces, which TearDown puts back; consoleEnabled is
        // switched on so the report is actually written.
        previous = platform::SetConsole(&console);
        consoleEnabled = true;
    }
    void TearDown() override {
        platform::SetConsole(previous);
        consoleEnabled = false;
        ScriptWorld::TearDown();
    }
    // Compiles and runs `source` as the resource `name`; reports what it threw.
    bool RunReported(const std::string& source, const std::string& name, bool captureMessage) {
        // Returns false when compiling and running succeed; otherwise true only if something was
        // caught and ReportScriptError reports that it printed.
        ScriptEntry entry(isolate);
        v8::TryCatch caught(isolate);
        // With capture off the TryCatch keeps no message, which the test with no output relies on.
        caught.SetCaptureMessage(captureMessage);
        v8::ScriptOrigin origin(isolate, ScriptString(isolate, name));
        v8::Local<v8::Script> script;
        v8::Local<v8::Value> result;
        if (v8::Script::Compile(entry.Entered(), ScriptString(isolate, source), &origin)
                .ToLocal(&script) &&
            script->Run(entry.Entered()).ToLocal(&result))
            return false;
        return caught.HasCaught() && ReportScriptError(isolate, caught, "Script Error : ");
    }
    testing::RecordingConsole console;
    platform::ConsoleOutput* previous = nullptr;
};

TEST_F(ErrorReports, TitleMessageThenResourceLineAndSourceInLightRed) {
    console.width = 0;
    // The %s, %d and %n in the message and resource name come out unchanged, and the reported line
    // is 2, the line that throws.
    EXPECT_TRUE(RunReported("var a = 1;\nthrow new Error('%s %d %n');", "lib%s.js", true));
    EXPECT_EQ(console.text, " [79] Script Error :  \n[7][4]Error: %s %d %n[7]\n"
                            "[12]lib%s.js[7][12], Line Number 2 : [7]"
                            "[12]throw new Error('%s %d %n');\n[7]");
}

TEST_F(ErrorReports, AnExceptionWithoutAMessagePrintsNothing) {
    // Without a captured message nothing is printed and the helper reports false.
    EXPECT_FALSE(RunReported("throw 1;", "quiet.js", false));
    EXPECT_EQ(console.text, "");
}

// An entry inside another opens only what the other did not: the context
// when the enclosing entry skipped it, and nothing of it once it ends.
TEST_F(Conversions, NestedEntriesEnterTheContextOnlyWhereNoneWasEntered) {
    // The outer entry skips the context, so nothing is entered yet.
    const ScriptEntry outer(isolate, ScriptEntry::Context::Skip);
    EXPECT_FALSE(isolate->InContext());
    {
        const ScriptEntry inner(isolate);
        ASSERT_TRUE(isolate->InContext());
        // The entered context is the game's own, not a fresh one.
        EXPECT_EQ(isolate->GetCurrentContext(), t.game->context.Get(isolate));
        const ScriptEntry innermost(isolate);
        // An entry made while a context is already entered returns that context rather than
        // entering another.
        EXPECT_EQ(innermost.Entered(), inner.Entered());
        const ScriptEntry skipping(isolate, ScriptEntry::Context::Skip);
        // A skipping entry inside an entered one gets an empty handle but does not leave the
        // context.
        EXPECT_TRUE(skipping.Entered().IsEmpty());
        EXPECT_TRUE(isolate->InContext());
    }
    // The inner entry closed the context it opened; the outer one never had one to close.
    EXPECT_FALSE(isolate->InContext());
    // A fresh entry after that still finds the engine's globals.
    const ScriptEntry again(isolate);
    EXPECT_EQ(Run("typeof Vector"), "function");
}

// Whole runs: every run gets its own isolate and context and lets go of
// every kept handle before its isolate is disposed.
TEST(ScriptRuns, EachRunHasItsOwnContextAndLeavesNoHandleBehind) {
    // This test has no ActionTablesReset fixture, so it saves the action table itself and restores
    // it after the run.
    const ActionMap saved = Input::systemActions;
    testing::TestGame t(/*release=*/false);
    int frame = 0;
    std::vector<std::string> seen;
    std::vector<size_t> leftAtDisposal;
    Input::systemActions["load_level"] = [&] { return frame == 2; };
    t.graphics->afterFrame = [&](int frames) {
        frame = frames;
        Game& game = *t.game;
        // Each frame compiles in whatever context the current run entered, so the result shows
        // which run it belongs to.
        ScriptEntry entry(game.isolate);
        ASSERT_FALSE(entry.Entered().IsEmpty());
        v8::Local<v8::Value> result;
        // runs counts evaluations on the context's global; it drops back to 1 only when a new
        // context replaces the old one.
        const v8::Local<v8::Script> script =
            v8::Script::Compile(entry.Entered(),
                                ScriptString(game.isolate, "var runs = (globalThis.runs || 0) + 1;"
                                                           "String(new Vector()) + runs"))
                .ToLocalChecked();
        ASSERT_TRUE(script->Run(entry.Entered()).ToLocal(&result));
        seen.push_back(ToStdString(game.isolate, result));
        // Index 3 is frame 4, the first frame after the first run's isolate was disposed.
        leftAtDisposal.push_back(KeptHandlesLeftAtLastDisposal());
        if (frames == 5)
            game.Quit();
    };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    Input::systemActions = saved;
    // The level change answers in frame 3's debug actions, after its draw.
    EXPECT_EQ(seen, (std::vector<std::string>{"[object Vector2]1", "[object Vector2]2",
                                              "[object Vector2]3", "[object Vector2]1",
                                              "[object Vector2]2"}));
    EXPECT_EQ(leftAtDisposal[3], 0u);
    EXPECT_EQ(KeptHandlesLeftAtLastDisposal(), 0u);
    // Once Run returns, no script isolate is left current.
    EXPECT_EQ(scriptIsolate, nullptr);
}

// An object that keeps its script object past the end of its run (a pool
// that is never cleared) must not touch the disposed isolate, nor the next.
TEST(ScriptRuns, AKeptObjectOutlivingItsRunIsAbandonedSafely) {
    // The process-wide setup is done once here; the isolates are then made and disposed by hand,
    // as Run would.
    SetUpScriptEngineProcess();
    ScriptTemplate kept("Kept");
    auto survivor = std::make_unique<Scriptable>();
    testing::TestGame t;
    // The survivor gets its object in run 0 and is destroyed during run 1, after that run's
    // isolate was made.
    for (int run = 0; run < 2; ++run) {
        t.game->isolate = NewRunIsolate();
        t.game->MakeScriptContext();
        {
            ScriptEntry entry(t.game->isolate);
            kept.Build(t.game->isolate);
            EXPECT_FALSE(survivor->GetInstance(kept).IsEmpty());
        }
        if (run == 1)
            survivor.reset(); // released in a later run than it was made in
        kept.Release();
        t.game->ReleaseScriptState();
        // After run 0 one kept handle is still held while the survivor exists; after run 1, with
        // the survivor destroyed, none is.
        EXPECT_EQ(KeptHandlesHeld(), run == 0 ? 1u : 0u);
        // Disposal also clears scriptIsolate, checked right after.
        DisposeRunIsolate(t.game->isolate);
        t.game->isolate = nullptr;
        EXPECT_EQ(scriptIsolate, nullptr);
    }
    EXPECT_EQ(KeptHandlesLeftAtLastDisposal(), 0u);
}

} // namespace
} // namespace Trel
