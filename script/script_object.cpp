/*
 * Implements the word-level plumbing that ties script objects to native ones: type tags, template
 * building, and the internal-field words. Each ScriptType draws a tag from a counter starting at
 * 1. Templates get four internal fields, and every new instance is stamped with its tag and zeros
 * before anything binds it. Owns, IsEngineObject and AddressIn read these words back, while
 * BindAddress and UnbindAddress rewrite field 0. Scriptable keeps one script object per native
 * object, created in the current context on first request.
 */
#include "script/script_object.h"

#include "script/script_values.h"

#include <iterator>

namespace Trel {

namespace {
// Tags start at 1, so a stamped tag word is never zero, which IsEngineObject relies on.
int32_t NextTag() {
    static int32_t last = 0;
    return ++last;
}
} // namespace

ScriptType::ScriptType(const char* name) : name_(name), tag_(NextTag()) {}

void ScriptType::Prepare(v8::Local<v8::ObjectTemplate> instanceTemplate) {
    instanceTemplate->SetInternalFieldCount(ScriptField::count);
}

void ScriptType::Stamp(v8::Local<v8::Object> instance) const {
    // Every word is written, the unbound ones zero: the instance stands for
    // nothing until its caller binds it.
    int fields[] = {ScriptField::native, ScriptField::tag, ScriptField::generation,
                    ScriptField::source};
    // NumberWord shifts the tag left by one, so tag 3 is written as the word 6.
    void* words[] = {nullptr, NumberWord(tag_), nullptr, nullptr};
    static_assert(std::size(fields) == ScriptField::count);
    instance->SetAlignedPointerInInternalFields(ScriptField::count, fields, words);
}

bool ScriptType::Owns(v8::Local<v8::Value> value) const {
    if (value.IsEmpty() || !value->IsObject())
        return false;
    const v8::Local<v8::Object> object = value.As<v8::Object>();
    // The field count is checked first, so the tag is read only from objects that have the
    // engine's fields.
    return object->InternalFieldCount() == ScriptField::count &&
           FieldWord(object, ScriptField::tag) == NumberWord(tag_);
}

bool IsEngineObject(v8::Local<v8::Value> value) {
    if (value.IsEmpty() || !value->IsObject())
        return false;
    const v8::Local<v8::Object> object = value.As<v8::Object>();
    // A null native word means unbound, for example after UnbindAddress, so such an object is not
    // counted.
    return object->InternalFieldCount() == ScriptField::count &&
           FieldWord(object, ScriptField::tag) != nullptr &&
           FieldWord(object, ScriptField::native) != nullptr;
}

v8::Local<v8::ObjectTemplate> ScriptTemplate::Build(v8::Isolate* isolate) {
    const v8::Local<v8::ObjectTemplate> made = v8::ObjectTemplate::New(isolate);
    ScriptType::Prepare(made);
    // The template is kept beyond the caller's handle scope so that NewInstance can use it later.
    handle_.Set(isolate, made);
    return made;
}

v8::Local<v8::Object> ScriptTemplate::NewInstance(v8::Local<v8::Context> context) {
    const v8::Local<v8::ObjectTemplate> kept = handle_.Get(context->GetIsolate());
    v8::Local<v8::Object> instance;
    // Empty both when this run built no template and when instantiation fails.
    if (kept.IsEmpty() || !kept->NewInstance(context).ToLocal(&instance))
        return {};
    type.Stamp(instance);
    return instance;
}

// Always called inside the caller's entry, which holds the lock, the
// isolate and the handle scope.
v8::Local<v8::Object> Scriptable::GetInstance(ScriptTemplate& scriptTemplate) {
    v8::Isolate* isolate = scriptIsolate;
    if (!isolate)
        return {};
    // Once made, the same object is handed out every time, so scripts see one identity per native
    // object.
    v8::Local<v8::Object> object = scriptObject_.Get(isolate);
    if (!object.IsEmpty())
        return object;
    const v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // With no current context nothing is made or kept, and a later call tries again.
    if (!context.IsEmpty()) {
        object = scriptTemplate.NewInstance(context);
        scriptObject_.Set(isolate, object);
    }
    return object;
}

v8::Local<v8::Object> Scriptable::KeptInstance() const {
    return scriptObject_.Get(scriptIsolate);
}

void Scriptable::KeepScriptObject(v8::Local<v8::Object> object) {
    scriptObject_.Set(scriptIsolate, object);
}

void Scriptable::DetachScriptObject() {
    if (scriptObject_.IsEmpty())
        return;
    ScriptEntry entry(scriptIsolate, ScriptEntry::Context::Skip);
    // Unbinding first makes copies that scripts still hold read as gone. Only then is the kept
    // handle dropped.
    UnbindAddress(scriptObject_.Get(scriptIsolate));
    scriptObject_.Reset();
}

void AddGetters(v8::Local<v8::ObjectTemplate> made, std::initializer_list<ScriptGetter> getters) {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    for (const ScriptGetter& getter : getters)
        made->SetAccessor(ScriptString(isolate, getter.name), getter.callback);
}

void AddMethods(v8::Local<v8::ObjectTemplate> made, std::initializer_list<ScriptMethod> methods) {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    for (const ScriptMethod& method : methods)
        made->Set(ScriptString(isolate, method.name),
                  v8::FunctionTemplate::New(isolate, method.callback));
}

void BindAddress(v8::Local<v8::Object> object, const ScriptType& type, void* address) {
    // The tag is written together with the address. The generation and source words stay as they
    // are.
    int fields[] = {ScriptField::tag, ScriptField::native};
    void* words[] = {NumberWord(type.Tag()), address};
    object->SetAlignedPointerInInternalFields(2, fields, words);
}

void UnbindAddress(v8::Local<v8::Object> object) {
    object->SetAlignedPointerInInternalField(ScriptField::native, nullptr);
}

void* AddressIn(v8::Local<v8::Value> value, const ScriptType& type) {
    // A value of another type, or one that is not an engine object, yields null.
    if (!type.Owns(value))
        return nullptr;
    return FieldWord(value.As<v8::Object>(), ScriptField::native);
}

} // namespace Trel
