#include "script/event_objects.h"

#include "core/event_system.h"
#include "script/script_object.h"
#include "script/script_values.h"

namespace Trel {

ScriptTemplate UpdateEvent::scriptTemplate("UpdateEvent");

namespace {
void GetDt(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    const UpdateEvent* record =
        AddressOf<UpdateEvent>(info.Holder(), UpdateEvent::scriptTemplate.type);
    if (record)
        info.GetReturnValue().Set(v8::Number::New(isolate, record->dt));
}
} // namespace

void UpdateEvent::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    made->SetAccessor(ScriptString(isolate, "dt"), GetDt);
}

void UpdateEvent::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

void DispatchUpdateEvent(EventSystem& events, const std::string& eventName, float dt) {
    v8::Isolate* isolate = scriptIsolate;
    ScriptEntry entry(isolate);
    UpdateEvent record(dt);
    v8::Local<v8::Value> data = v8::Undefined(isolate);
    const v8::Local<v8::Object> object = record.GetInstance(UpdateEvent::scriptTemplate);
    if (!object.IsEmpty()) {
        BindAddress(object, UpdateEvent::scriptTemplate.type, &record);
        data = object;
    }
    events.Dispatch(data, eventName);
    record.DetachScriptObject();
}

} // namespace Trel
