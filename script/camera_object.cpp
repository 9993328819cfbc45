#include "graphics/camera.h"

namespace Trel {

ScriptTemplate Camera::scriptTemplate("Camera");

void Camera::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    // The camera's accessors and methods join this template with the
    // camera's own update (follow, pan, shake).
    scriptTemplate.Build(isolate);
}

void Camera::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
