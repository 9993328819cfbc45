#include "core/game.h"
#include "script/value_objects.h"

namespace Trel {

void Game::MakeScriptContext() {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate);
    BindVector2(global);
    BindColor(global);
    context.Set(isolate, v8::Context::New(isolate, nullptr, global));
}

void Game::ReleaseScriptState() {
    if (!isolate)
        return;
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    ReleaseValueClasses();
    context.Reset();
}

} // namespace Trel
