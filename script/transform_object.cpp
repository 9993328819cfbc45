/*
 * Exposes a transform to scripts without storing its address. Each object holds a TransformSource
 * and an owner, and every access resolves the transform anew, giving nothing once it no longer
 * resolves. Reading "translation" or "scale" returns a vector view, keyed 0 or 1, that reaches its
 * vector through the same owner; assigning copies an object's x and y into the member. "rotation"
 * reads as a number and writes through SetRotation.
 */
#include "script/transform_object.h"

#include "script/script_values.h"

namespace Trel {

ScriptTemplate Transform::scriptTemplate("Transform");

namespace {

// The holder's source and owner; false when it is no bound transform object.
bool SourceOf(v8::Local<v8::Object> holder, const TransformSource** source, ViewTarget* owner) {
    const void* found = nullptr;
    // The owner is filled in here too, so the caller can resolve the transform and its parts from
    // it.
    if (!ReadViewFields(holder, Transform::scriptTemplate.type, &found, owner))
        return false;
    *source = static_cast<const TransformSource*>(found);
    return true;
}

Transform* TransformOf(v8::Local<v8::Object> holder) {
    const TransformSource* source = nullptr;
    ViewTarget owner;
    return SourceOf(holder, &source, &owner) ? source->transform.resolve(owner) : nullptr;
}

template <int32_t Key>
void GetPart(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    ScriptEntry entry(info);
    const TransformSource* source = nullptr;
    ViewTarget owner;
    // The transform is resolved only to check that it is there; the view keeps the owner, not the
    // transform.
    if (!SourceOf(info.Holder(), &source, &owner) || !source->transform.resolve(owner))
        return;
    // The key tells the view which part to show: 0 for translation and 1 for scale, as BindScript
    // pairs them.
    owner.key = Key;
    const v8::Local<v8::Object> view = MakeVectorView(entry.Entered(), source->part, owner);
    if (!view.IsEmpty())
        info.GetReturnValue().Set(view);
}

template <Vector2 Transform::*Member>
void SetPart(v8::Local<v8::Name>, v8::Local<v8::Value> assigned,
             const v8::PropertyCallbackInfo<void>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    const ScriptCall<TransformOf> call(info);
    // Only an object has coordinates to copy; anything else stores nothing.
    if (!assigned->IsObject())
        return;
    // A throwing x or y read leaves the member unchanged and passes the exception on to the
    // script. The transform is found only after the reads, which may have removed it.
    const std::optional<Vector2> point = ScriptToVec2(isolate, assigned);
    if (!point)
        return;
    if (Transform* transform = call.Receiver())
        transform->*Member = *point;
}

void GetRotation(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    OnReceiver<TransformOf>(info, [&](const Transform& transform) {
        info.GetReturnValue().Set(static_cast<double>(transform.rotation));
    });
}

void SetWrappedRotation(v8::Local<v8::Name>, v8::Local<v8::Value> assigned,
                        const v8::PropertyCallbackInfo<void>& info) {
    const ScriptCall<TransformOf> call(info);
    // Converted first and the receiver found afterwards, since the conversion may run script. A
    // non-number gives SetRotation NaN.
    const float radians = ToFloat(info.GetIsolate(), assigned);
    if (Transform* transform = call.Receiver())
        transform->SetRotation(radians);
}

} // namespace

void Transform::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    made->SetAccessor(ScriptString(isolate, "translation"), GetPart<0>,
                      SetPart<&Transform::translation>);
    made->SetAccessor(ScriptString(isolate, "scale"), GetPart<1>, SetPart<&Transform::scale>);
    made->SetAccessor(ScriptString(isolate, "rotation"), GetRotation, SetWrappedRotation);
}

void Transform::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

v8::Local<v8::Object> TransformObject(Scriptable& keeper, const TransformSource& source,
                                      const ViewTarget& owner) {
    return HandOut(keeper, Transform::scriptTemplate, [&](v8::Local<v8::Object> object) {
        // These fields are what SourceOf reads back through ReadViewFields.
        WriteViewFields(object, Transform::scriptTemplate.type, &source, owner);
    });
}

} // namespace Trel
