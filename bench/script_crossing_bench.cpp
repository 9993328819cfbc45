// Crossings between the engine and scripts, each beside the bare V8
// operation it is built on, on the same isolate: the engine calling one
// listener against a bare Function::Call with two arguments; a script's
// DispatchEvent against a script calling a bare native function with two
// arguments; reads through the transform's views against a script reading a
// bare native accessor. Script loops report nanoseconds per operation.
#include "core/entity.h"
#include "core/event_system.h"
#include "core/game.h"
#include "core/space.h"
#include "script/script_engine.h"
#include "script/script_object.h"
#include "script/script_values.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace Trel;

// Operations per script loop: enough that the call into the loop is noise.
constexpr int loopLength = 1000;

void ReturnNothing(const v8::FunctionCallbackInfo<v8::Value>&) {}

void ReturnNumber(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    info.GetReturnValue().Set(1.5);
}

void ReturnHolder(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    info.GetReturnValue().Set(info.Holder());
}

// A copy of the holder, as a view is a copy of its class's first instance.
void ReturnCopy(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    info.GetReturnValue().Set(info.Holder()->Clone());
}

// A game that is never run, with its run's isolate, context and templates,
// one entity "hero" and, as script globals, `hero`, a bare native function
// `bare(a, b)` and an object `plain` whose "value" is a bare native accessor,
// and whose "next" and "copy" are bare native accessors giving the object
// itself and a new copy of it.
// The engine is held for the whole benchmark, as a frame holds it.
struct ScriptScene {
    ScriptScene() {
        SetUpScriptEngineProcess();
        GameConfig config;
        config.exeFolder = "/nonexistent";
        game = std::make_unique<Game>(std::move(config));
        isolate = NewRunIsolate();
        game->isolate = isolate;
        game->MakeScriptContext();
        game->BindScriptTemplates();
        entry.emplace(isolate);
        context = entry->Entered();
        Space& space = game->CreateSpace("main");
        hero = space.CreateEntity("hero").Get();
        const v8::Local<v8::Object> global = context->Global();
        global->Set(context, ScriptString(isolate, "hero"), hero->ScriptObject()).Check();
        global->Set(context, ScriptString(isolate, "heroId"), v8::Integer::New(isolate, hero->id))
            .Check();
        global
            ->Set(context, ScriptString(isolate, "bare"),
                  v8::Function::New(context, ReturnNothing).ToLocalChecked())
            .Check();
        const v8::Local<v8::ObjectTemplate> plain = v8::ObjectTemplate::New(isolate);
        // As many internal fields as a view, so that a copy costs what one does.
        plain->SetInternalFieldCount(ScriptField::count);
        plain->SetAccessor(ScriptString(isolate, "value"), ReturnNumber);
        plain->SetAccessor(ScriptString(isolate, "next"), ReturnHolder);
        plain->SetAccessor(ScriptString(isolate, "copy"), ReturnCopy);
        global
            ->Set(context, ScriptString(isolate, "plain"),
                  plain->NewInstance(context).ToLocalChecked())
            .Check();
    }
    ~ScriptScene() {
        entry.reset();
        game->Shutdown();
        game->ReleaseScriptState();
        DisposeRunIsolate(isolate);
        game->isolate = nullptr;
    }

    // The function `source` evaluates to.
    v8::Local<v8::Function> Function(const std::string& source) {
        const v8::Local<v8::Value> made =
            v8::Script::Compile(context, ScriptString(isolate, source))
                .ToLocalChecked()
                ->Run(context)
                .ToLocalChecked();
        return made.As<v8::Function>();
    }

    // Runs `body` `loopLength` times in a script loop per iteration.
    void RunLoop(benchmark::State& state, const std::string& prepare, const std::string& body) {
        const v8::Local<v8::Function> loop = Function(
            "(function () { " + prepare + "; return function (n) { for (let i = 0; i < n; ++i) { " +
            body + "; } }; })()");
        v8::Local<v8::Value> count = v8::Integer::New(isolate, loopLength);
        for (auto _ : state) {
            const v8::HandleScope scope(isolate);
            v8::TryCatch caught(isolate);
            if (loop->Call(context, v8::Undefined(isolate), 1, &count).IsEmpty()) {
                state.SkipWithError(ToStdString(isolate, caught.Exception()).c_str());
                return;
            }
        }
        PerOperation(state, loopLength);
    }

    static void PerOperation(benchmark::State& state, int operations) {
        state.counters["per_op"] = benchmark::Counter(
            static_cast<double>(operations),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    std::unique_ptr<Game> game;
    v8::Isolate* isolate = nullptr;
    std::optional<ScriptEntry> entry;
    v8::Local<v8::Context> context;
    Entity* hero = nullptr;
};

// The reference for the engine calling a listener: a bare call of a script
// function with a receiver and two arguments.
void BM_ScriptBareCall(benchmark::State& state) {
    ScriptScene scene;
    v8::Isolate* isolate = scene.isolate;
    const v8::Local<v8::Function> listener = scene.Function("(function (entity, data) {})");
    const v8::Local<v8::Object> receiver = v8::Object::New(isolate);
    const v8::Local<v8::Value> entity = scene.hero->ScriptObject();
    for (auto _ : state) {
        const v8::HandleScope scope(isolate);
        v8::Local<v8::Value> arguments[] = {entity, v8::Undefined(isolate)};
        benchmark::DoNotOptimize(listener->Call(scene.context, receiver, 2, arguments));
    }
}
BENCHMARK(BM_ScriptBareCall);

// The engine dispatching an event of the hero's to its one listener: from
// inside the engine (held:1, as a frame or a running script holds it), or
// entering it first (held:0, as the physics step sends a collision event).
void BM_ScriptEngineToListener(benchmark::State& state) {
    ScriptScene scene;
    scene.Function("Trel.Connect({owner_id: heroId}, 'entity', 'onTest', hero, "
                   "function (entity, data) {})");
    EventSystem& events = *scene.hero->events;
    v8::Isolate* isolate = scene.isolate;
    const std::string name = "onTest";
    if (state.range(0)) {
        const v8::Local<v8::Value> data = v8::Undefined(isolate);
        for (auto _ : state)
            events.Dispatch(data, name);
    } else {
        scene.entry.reset();
        for (auto _ : state) {
            const ScriptEntry entry(isolate);
            events.Dispatch(v8::Undefined(isolate), name);
        }
        scene.entry.emplace(isolate);
    }
    if (events.ListenerCount(name) != 1)
        state.SkipWithError("the listener is not connected");
}
BENCHMARK(BM_ScriptEngineToListener)->ArgName("held")->Arg(0)->Arg(1);

// The reference for a script's DispatchEvent: a script calling a bare native
// function with two arguments.
void BM_ScriptBareNativeCall(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state, "", "bare('onTest', undefined)");
}
BENCHMARK(BM_ScriptBareNativeCall);

// A script dispatching a game event to one listener.
void BM_ScriptDispatchEvent(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state,
                  "Trel.Connect({owner_id: heroId}, 'game', 'onTest', hero, "
                  "function (entity, data) {})",
                  "Trel.DispatchEvent('onTest', undefined)");
}
BENCHMARK(BM_ScriptDispatchEvent);

// The reference for property reads: a script reading a bare native accessor.
void BM_ScriptBareAccessor(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state, "var sum = 0", "sum += plain.value");
}
BENCHMARK(BM_ScriptBareAccessor);

// The reference for `entity.transform.translation.x`: three bare accessors,
// the last but one making a new object (copy:1) as "translation" does, or not.
void BM_ScriptBareAccessorChain(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state, "var sum = 0",
                  state.range(0) ? "sum += plain.next.copy.value" : "sum += plain.next.next.value");
}
BENCHMARK(BM_ScriptBareAccessorChain)->ArgName("copy")->Arg(0)->Arg(1);

// `entity.transform.translation.x`: three accessors, one of them making a view.
void BM_ScriptTranslationX(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state, "var sum = 0", "sum += hero.transform.translation.x");
}
BENCHMARK(BM_ScriptTranslationX);

// A property read through its view: the view made, then its "x" read.
void BM_ScriptViewRead(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state, "var sum = 0, t = hero.transform", "sum += t.translation.x");
}
BENCHMARK(BM_ScriptViewRead);

// A value read through a view the script holds.
void BM_ScriptHeldViewRead(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state, "var sum = 0, v = hero.transform.translation", "sum += v.x");
}
BENCHMARK(BM_ScriptHeldViewRead);

// A plain number property of the transform.
void BM_ScriptRotation(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state, "var sum = 0, t = hero.transform", "sum += t.rotation");
}
BENCHMARK(BM_ScriptRotation);

// A whole vector written, read back as "x" and "y".
void BM_ScriptTranslationWrite(benchmark::State& state) {
    ScriptScene scene;
    scene.RunLoop(state, "var t = hero.transform, p = {x: 1, y: 2}", "t.translation = p");
}
BENCHMARK(BM_ScriptTranslationWrite);

} // namespace
