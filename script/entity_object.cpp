#include "core/entity.h"

namespace Trel {

ScriptTemplate Entity::scriptTemplate("Entity");

void Entity::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    // The entity's accessors and methods are added to this template.
    scriptTemplate.Build(isolate);
}

void Entity::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

v8::Local<v8::Object> Entity::ScriptObject() {
    v8::Isolate* isolate = scriptIsolate;
    if (!isolate)
        return {};
    v8::EscapableHandleScope scope(isolate);
    const v8::Local<v8::Object> object = GetInstance(scriptTemplate);
    if (object.IsEmpty())
        return {};
    BindCell(object, scriptTemplate.type, cell.Cell());
    return scope.Escape(object);
}

} // namespace Trel
