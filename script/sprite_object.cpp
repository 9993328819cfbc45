#include "graphics/sprite.h"

namespace Trel {

ScriptTemplate Sprite::scriptTemplate("Sprite");

void Sprite::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    scriptTemplate.Build(isolate);
    // The accessors of the registered properties join this template with the
    // component property accessors.
}

void Sprite::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
