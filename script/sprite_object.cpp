/*
 * Gives scripts a Sprite template that carries the properties BindProperties binds for the Sprite
 * type.
 */
#include "graphics/sprite.h"
#include "script/property_accessors.h"

namespace Trel {

ScriptTemplate Sprite::scriptTemplate("Sprite");

void Sprite::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    BindProperties(scriptTemplate.Build(isolate), scriptTemplate.type);
}

void Sprite::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
