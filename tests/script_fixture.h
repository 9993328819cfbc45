#pragma once

#include "core/game.h"
#include "game_fixture.h"
#include "script/script_engine.h"
#include "script/script_values.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Trel::testing {

// Runs `source` in the game's context: the completion value as text, or
// "threw: " and the exception's text.
inline std::string RunScript(v8::Isolate* isolate, const std::string& source) {
    ScriptEntry entry(isolate);
    v8::TryCatch caught(isolate);
    v8::ScriptOrigin origin(isolate, ScriptString(isolate, "test.js"));
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!v8::Script::Compile(entry.Entered(), ScriptString(isolate, source), &origin)
             .ToLocal(&script) ||
        !script->Run(entry.Entered()).ToLocal(&result))
        return "threw: " + ToStdString(isolate, caught.Exception());
    return ToStdString(isolate, result);
}

// A game with a live isolate and the run's context, without a main loop.
struct ScriptWorld : ::testing::Test {
    void SetUp() override {
        SetUpScriptEngineProcess();
        isolate = NewRunIsolate();
        t.game->isolate = isolate;
        t.game->MakeScriptContext();
        t.game->BindScriptTemplates();
    }

    void TearDown() override {
        t.game->ReleaseScriptState();
        EXPECT_EQ(KeptHandlesHeld(), 0u);
        DisposeRunIsolate(isolate);
        t.game->isolate = nullptr;
    }

    std::string Run(const std::string& source) { return RunScript(isolate, source); }

    // A global function of the test; `data` comes back in the callback.
    void SetGlobalFunction(const char* name, v8::FunctionCallback callback, void* data) {
        ScriptEntry entry(isolate);
        const v8::Local<v8::Context> context = entry.Entered();
        const v8::Local<v8::Function> function =
            v8::FunctionTemplate::New(isolate, callback, v8::External::New(isolate, data))
                ->GetFunction(context)
                .ToLocalChecked();
        context->Global()->Set(context, ScriptString(isolate, name), function).Check();
    }

    TestGame t;
    v8::Isolate* isolate = nullptr;
};

template <class T> T& DataOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
    return *static_cast<T*>(info.Data().As<v8::External>()->Value());
}

} // namespace Trel::testing
