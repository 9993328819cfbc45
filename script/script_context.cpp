#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/sprite.h"
#include "script/event_objects.h"
#include "script/user_component.h"
#include "script/value_objects.h"

namespace Trel {

void Game::MakeScriptContext() {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate);
    BindPrint(global);
    BindInputChecks(global);
    BindVector2(global);
    BindColor(global);
    const v8::Local<v8::Context> made = v8::Context::New(isolate, nullptr, global);
    context.Set(isolate, made);
    const v8::Context::Scope inside(made);
    BindConsole(made);
    BindGameApi(made);
}

void Game::BindScriptTemplates() {
    Entity::BindScript(isolate);
    Space::BindScript(isolate);
    Camera::BindScript(isolate);
    Sprite::BindScript(isolate);
    Transform::BindScript(isolate);
    UserComponent::BindModuleScript(isolate);
    UpdateEvent::BindScript(isolate);
}

void Game::ReleaseScriptState() {
    if (!isolate)
        return;
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    Transform::ReleaseScriptTemplate();
    Space::ReleaseScriptTemplate();
    Camera::ReleaseScriptTemplate();
    // Clearing the pool releases it too; a run that ends without clearing
    // still lets go of it here.
    Sprite::ReleaseScriptTemplate();
    Entity::ReleaseScriptTemplate();
    UpdateEvent::ReleaseScriptTemplate();
    ReleaseValueClasses();
    context.Reset();
    UserComponent::ReleaseScriptCache();
}

} // namespace Trel
