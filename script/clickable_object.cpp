/*
 * Gives scripts a click-record object for an entity, with one method that asks whether a mouse
 * button is in a given state. The object is bound to the entity's cell rather than to the record,
 * so ClickableIn reaches the record through a live entity and finds nothing once the entity is
 * gone.
 */
#include "core/clickable.h"
#include "core/entity.h"
#include "input/input.h"
#include "script/script_object.h"
#include "script/script_values.h"

namespace Trel {

ScriptTemplate Clickable::scriptTemplate("Clickable");

namespace {

// The record a click-record object stands for; null when the value is not
// one or its entity is gone.
Clickable* ClickableIn(v8::Local<v8::Value> value) {
    Entity* entity = CellOf<Entity>(value, Clickable::scriptTemplate.type).Get();
    return entity ? &entity->clickable : nullptr;
}

void GetMouseState(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    const ScriptCall<ClickableIn> call(info);
    // Both arguments are converted before the record is looked up, since a conversion can run
    // script that destroys the entity.
    const int32_t button = ToInt32(isolate, info[0]);
    const int32_t state = ToInt32(isolate, info[1]);
    const Clickable* record = call.Receiver();
    if (!record)
        return;
    // Buttons outside 0 to mouseEntries - 1 answer false before states is indexed; for example,
    // button -1 or button mouseEntries gives false.
    const bool answer = button >= 0 && button < Input::mouseEntries &&
                        record->states[static_cast<size_t>(button)] == state;
    info.GetReturnValue().Set(answer);
}

} // namespace

v8::Local<v8::Object> Clickable::ScriptObject(Entity& entity) {
    // A dead entity gets no object, so the getter that calls this returns undefined.
    if (!entity.alive)
        return {};
    // The object is handed out for the record but bound to the entity's cell, which matches how
    // ClickableIn reads it back.
    return HandOut(entity.clickable, scriptTemplate, [&](v8::Local<v8::Object> object) {
        BindCell(object, scriptTemplate.type, entity.cell.Cell());
    });
}

void Clickable::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddMethods(made, {{"GetMouseState", GetMouseState}});
}

void Clickable::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
