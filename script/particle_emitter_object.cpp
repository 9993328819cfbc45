#include "graphics/particle_emitter.h"
#include "script/property_accessors.h"
#include "script/script_object.h"
#include "script/script_values.h"

#include <optional>

namespace Trel {

ScriptTemplate ParticleEmitter::scriptTemplate("ParticleEmitter");

namespace {
namespace calls {
// "SetParticle"(n): new storage for n particles, none alive.
void SetParticle(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<ComponentIn<ParticleEmitter>> call(info);
    const int32_t count = ToInt32(info.GetIsolate(), info[0]);
    // The conversion may have run script that removed the component.
    if (ParticleEmitter* emitter = call.Receiver())
        emitter->SetParticleCount(count);
}

// "ResetTrail"(point): the trail collapses onto the point; anything that is
// not a point changes nothing.
void ResetTrail(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<ComponentIn<ParticleEmitter>> call(info);
    const std::optional<Vector2> point = ScriptToVec2(info.GetIsolate(), info[0]);
    ParticleEmitter* emitter = call.Receiver();
    if (emitter && point)
        emitter->ResetTrail(*point);
}
} // namespace calls
} // namespace

void ParticleEmitter::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddMethods(made, {{"SetParticle", calls::SetParticle}, {"ResetTrail", calls::ResetTrail}});
    BindProperties(made, scriptTemplate.type);
}

void ParticleEmitter::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
