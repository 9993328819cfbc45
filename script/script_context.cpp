/*
 * Sets up and tears down the game's script state: the context with its global bindings, the object
 * templates of engine and native types, and their release. MakeScriptContext fills a global
 * template before creating the context, then enters the context for bindings that need one.
 * BindScriptTemplates merges the engine's table with the native types' builds and runs them in
 * ascending order. ReleaseScriptState undoes this under one entry: native templates, engine
 * templates, context, then the script component cache.
 */
#include "core/entity.h"
#include "core/game.h"
#include "core/native_types.h"
#include "core/space.h"
#include "physics/contact_record.h"
#include "physics/hit_record.h"
#include "script/event_objects.h"
#include "script/user_component.h"
#include "script/value_objects.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Trel {

namespace {
// order decides when bind runs relative to the other template builds.
struct TemplateBuild {
    int order;
    void (*bind)(v8::Isolate*);
};

// The engine's own templates, numbered among the native types' ones (see
// app/native_types.cpp).
const TemplateBuild engineTemplates[] = {
    {1, Entity::BindScript},         {7, Space::BindScript},
    {8, Camera::BindScript},         {9, Transform::BindScript},
    {10, Clickable::BindScript},     {11, UserComponent::BindModuleScript},
    {14, UpdateEvent::BindScript},   {15, HitRecord::BindScript},
    {16, ContactRecord::BindScript},
};
} // namespace

// A context takes its globals from the template, so those bindings must be added before
// Context::New. BindConsole and BindGameApi work on the made context and run inside its scope.
void Game::MakeScriptContext() {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate);
    BindPrint(global);
    BindInputChecks(global);
    BindVector2(global);
    BindColor(global);
    const v8::Local<v8::Context> made = v8::Context::New(isolate, nullptr, global);
    // Kept so that later entries can enter this context.
    context.Set(isolate, made);
    const v8::Context::Scope inside(made);
    BindConsole(made);
    BindGameApi(made);
}

void Game::BindScriptTemplates() {
    // Engine entries come first and stable_sort keeps that order for equal numbers, so an engine
    // template builds before a native one with the same order.
    std::vector<TemplateBuild> builds(std::begin(engineTemplates), std::end(engineTemplates));
    for (const NativeType& type : NativeTypes()) {
        if (type.bindScript)
            builds.push_back({type.templateOrder, type.bindScript});
    }
    std::stable_sort(
        builds.begin(), builds.end(),
        [](const TemplateBuild& a, const TemplateBuild& b) { return a.order < b.order; });
    for (const TemplateBuild& build : builds)
        build.bind(isolate);
}

// Without an isolate there is nothing to release.
void Game::ReleaseEngineTemplates() {
    if (!isolate)
        return;
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    Transform::ReleaseScriptTemplate();
    Space::ReleaseScriptTemplate();
    Camera::ReleaseScriptTemplate();
    Entity::ReleaseScriptTemplate();
    Clickable::ReleaseScriptTemplate();
    UpdateEvent::ReleaseScriptTemplate();
    HitRecord::ReleaseScriptTemplate();
    ContactRecord::ReleaseScriptTemplate();
}

void Game::ReleaseContext() {
    if (!isolate)
        return;
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    // The value classes live as long as the context they were made for.
    ReleaseValueClasses();
    // Resetting drops the kept handle, so later entries find no context to enter.
    context.Reset();
}

void Game::ReleaseScriptComponents() {
    UserComponent::ReleaseScriptCache();
}

void Game::ReleaseScriptState() {
    if (!isolate)
        return;
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    ReleaseNativeTemplates();
    ReleaseEngineTemplates();
    ReleaseContext();
    ReleaseScriptComponents();
}

} // namespace Trel
