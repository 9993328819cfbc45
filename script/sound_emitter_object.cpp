#include "audio/sound_emitter.h"
#include "script/property_accessors.h"
#include "script/script_object.h"
#include "script/script_values.h"

namespace Trel {

ScriptTemplate SoundEmitter::scriptTemplate("SoundEmitter");

namespace {
// "SetParameter"(index, value): the value of the event's parameter from the
// next update on.
void CallSetParameter(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    const ScriptCall<ComponentIn<SoundEmitter>> call(info);
    const int32_t index = ToInt32(isolate, info[0]);
    const float value = ToFloat(isolate, info[1]);
    // The conversions may have run script that removed the component.
    if (SoundEmitter* emitter = call.Receiver())
        emitter->SetParameter(index, value);
}
} // namespace

void SoundEmitter::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddMethods(made, {{"SetParameter", CallSetParameter}});
    BindProperties(made, scriptTemplate.type);
}

void SoundEmitter::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
