#include "script/value_objects.h"

#include "core/game.h"
#include "script/script_values.h"

#include <vector>

namespace Trel {

namespace {

const ScriptType vectorViewType("Vector2");
const ScriptType colorViewType("Color");
// The instance templates of the run's view classes.
KeptHandle<v8::ObjectTemplate> vectorViews;
KeptHandle<v8::ObjectTemplate> colorViews;

template <class Value> Value* ViewedValue(v8::Local<v8::Object> view, const ScriptType& type) {
    const void* source = nullptr;
    ViewTarget target;
    if (!ReadViewFields(view, type, &source, &target))
        return nullptr;
    return static_cast<const ViewSource<Value>*>(source)->resolve(target);
}

// The run's External of a view source. Sources are few and live for the
// process, so each gets one External per run instead of one per view.
v8::Local<v8::External> SourceExternal(v8::Isolate* isolate, const void* source) {
    struct Kept {
        const void* source;
        v8::Eternal<v8::External> external;
    };
    static uint64_t run = 0;
    static std::vector<Kept> kept;
    if (isolate != scriptIsolate)
        return v8::External::New(isolate, const_cast<void*>(source));
    if (run != LiveRunNumber()) {
        kept.clear();
        run = LiveRunNumber();
    }
    for (const Kept& each : kept) {
        if (each.source == source)
            return each.external.Get(isolate);
    }
    const v8::Local<v8::External> made = v8::External::New(isolate, const_cast<void*>(source));
    kept.push_back({source, v8::Eternal<v8::External>(isolate, made)});
    return made;
}

// An External of `owner`: the one `object` holds in its first field when it
// is that, else a new one.
v8::Local<v8::External> OwnerExternal(v8::Isolate* isolate, void* owner,
                                      v8::Local<v8::Object> object) {
    if (!object.IsEmpty() && object->InternalFieldCount() == ScriptField::count) {
        const v8::Local<v8::Value> held = object->GetInternalField(ScriptField::native);
        if (held->IsExternal() && held.As<v8::External>()->Value() == owner)
            return held.As<v8::External>();
    }
    return v8::External::New(isolate, owner);
}

void WriteFields(v8::Local<v8::Object> object, const ScriptType& type, const void* source,
                 const ViewTarget& target, v8::Local<v8::Object> readFrom) {
    v8::Isolate* isolate = object->GetIsolate();
    type.Stamp(object);
    object->SetInternalField(ScriptField::native, OwnerExternal(isolate, target.owner, readFrom));
    object->SetInternalField(ScriptField::generation,
                             v8::Integer::NewFromUnsigned(isolate, target.generation));
    object->SetInternalField(ScriptField::source, SourceExternal(isolate, source));
    object->SetInternalField(ScriptField::key, v8::Integer::New(isolate, target.key));
}

template <class Value>
v8::Local<v8::Object> MakeView(const KeptHandle<v8::ObjectTemplate>& viewInstances,
                               const ScriptType& type, v8::Local<v8::Context> context,
                               const ViewSource<Value>& source, const ViewTarget& target,
                               v8::Local<v8::Object> readFrom) {
    const v8::Local<v8::ObjectTemplate> kept = viewInstances.Get(context->GetIsolate());
    v8::Local<v8::Object> view;
    if (kept.IsEmpty() || !kept->NewInstance(context).ToLocal(&view))
        return {};
    WriteFields(view, type, &source, target, readFrom);
    return view;
}

// Both classes answer a call, with or without `new`, with the receiver, which
// views nothing.
void ReturnReceiver(const v8::FunctionCallbackInfo<v8::Value>& info) {
    info.GetReturnValue().Set(info.This());
}

void GetVector(const v8::PropertyCallbackInfo<v8::Value>& info, float Vector2::*field) {
    ScriptEntry entry(info.GetIsolate(), ScriptEntry::Context::Skip);
    if (const Vector2* value = ViewedValue<Vector2>(info.Holder(), vectorViewType))
        info.GetReturnValue().Set(static_cast<double>(value->*field));
}

void SetVector(v8::Local<v8::Value> assigned, const v8::PropertyCallbackInfo<void>& info,
               float Vector2::*field) {
    ScriptEntry entry(info.GetIsolate(), ScriptEntry::Context::Skip);
    const float number = ToFloat(info.GetIsolate(), assigned);
    if (Vector2* value = ViewedValue<Vector2>(info.Holder(), vectorViewType))
        value->*field = number;
}

void GetColor(const v8::PropertyCallbackInfo<v8::Value>& info, float Color::*field) {
    v8::HandleScope scope(info.GetIsolate());
    if (const Color* value = ViewedValue<Color>(info.Holder(), colorViewType))
        info.GetReturnValue().Set(static_cast<double>(value->*field));
}

void SetColor(v8::Local<v8::Value> assigned, const v8::PropertyCallbackInfo<void>& info,
              float Color::*field) {
    v8::HandleScope scope(info.GetIsolate());
    const float number = ToFloat(info.GetIsolate(), assigned);
    if (Color* value = ViewedValue<Color>(info.Holder(), colorViewType))
        value->*field = number;
}

template <float Vector2::*Field>
void VectorGetter(v8::Local<v8::String>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    GetVector(info, Field);
}
template <float Vector2::*Field>
void VectorSetter(v8::Local<v8::String>, v8::Local<v8::Value> assigned,
                  const v8::PropertyCallbackInfo<void>& info) {
    SetVector(assigned, info, Field);
}
template <float Color::*Field>
void ColorGetter(v8::Local<v8::String>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    GetColor(info, Field);
}
template <float Color::*Field>
void ColorSetter(v8::Local<v8::String>, v8::Local<v8::Value> assigned,
                 const v8::PropertyCallbackInfo<void>& info) {
    SetColor(assigned, info, Field);
}

struct Accessor {
    const char* name;
    v8::AccessorGetterCallback getter;
    v8::AccessorSetterCallback setter;
};

// A class whose instances view a value, installed on the global template.
template <size_t N>
void BindViewClass(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> global,
                   const char* className, const char* globalName, const Accessor (&accessors)[N],
                   KeptHandle<v8::ObjectTemplate>& kept) {
    const v8::Local<v8::FunctionTemplate> viewClass =
        v8::FunctionTemplate::New(isolate, ReturnReceiver);
    const v8::Local<v8::String> name = ScriptString(isolate, className);
    viewClass->SetClassName(name);
    // Keeps "[object Vector2]" as the text of a view.
    viewClass->PrototypeTemplate()->Set(v8::Symbol::GetToStringTag(isolate), name, v8::DontEnum);
    const v8::Local<v8::ObjectTemplate> instances = viewClass->InstanceTemplate();
    ScriptType::Prepare(instances);
    // The template lists its accessors newest first; adding them backwards
    // lets scripts enumerate "x" before "y" and "r" before "a".
    for (size_t i = N; i-- > 0;)
        instances->SetAccessor(ScriptString(isolate, accessors[i].name), accessors[i].getter,
                               accessors[i].setter);
    global->Set(ScriptString(isolate, globalName), viewClass);
    kept.Set(isolate, instances);
}

} // namespace

void WriteViewFields(v8::Local<v8::Object> object, const ScriptType& type, const void* source,
                     const ViewTarget& target) {
    const void* bound = nullptr;
    ViewTarget boundTarget;
    // A kept object handed out again is mostly bound to the same value.
    if (ReadViewFields(object, type, &bound, &boundTarget) && bound == source &&
        boundTarget.owner == target.owner && boundTarget.generation == target.generation &&
        boundTarget.key == target.key)
        return;
    WriteFields(object, type, source, target, object);
}

bool ReadViewFields(v8::Local<v8::Value> value, const ScriptType& type, const void** source,
                    ViewTarget* target) {
    if (!type.Owns(value))
        return false;
    const v8::Local<v8::Object> object = value.As<v8::Object>();
    const v8::Local<v8::Value> owner = object->GetInternalField(ScriptField::native);
    const v8::Local<v8::Value> generation = object->GetInternalField(ScriptField::generation);
    const v8::Local<v8::Value> found = object->GetInternalField(ScriptField::source);
    const v8::Local<v8::Value> key = object->GetInternalField(ScriptField::key);
    if (!owner->IsExternal() || !generation->IsUint32() || !found->IsExternal() || !key->IsInt32())
        return false;
    *source = found.As<v8::External>()->Value();
    *target = {owner.As<v8::External>()->Value(), generation.As<v8::Uint32>()->Value(),
               key.As<v8::Int32>()->Value()};
    return true;
}

v8::Local<v8::Object> MakeVectorView(v8::Local<v8::Context> context,
                                     const ViewSource<Vector2>& source, const ViewTarget& target,
                                     v8::Local<v8::Object> readFrom) {
    return MakeView(vectorViews, vectorViewType, context, source, target, readFrom);
}

v8::Local<v8::Object> MakeColorView(v8::Local<v8::Context> context, const ViewSource<Color>& source,
                                    const ViewTarget& target, v8::Local<v8::Object> readFrom) {
    return MakeView(colorViews, colorViewType, context, source, target, readFrom);
}

void ReleaseValueClasses() {
    vectorViews.Reset();
    colorViews.Reset();
}

void Game::BindVector2(v8::Local<v8::ObjectTemplate> global) {
    static const Accessor accessors[] = {
        {"x", VectorGetter<&Vector2::x>, VectorSetter<&Vector2::x>},
        {"y", VectorGetter<&Vector2::y>, VectorSetter<&Vector2::y>},
    };
    BindViewClass(isolate, global, "Vector2", "Vector", accessors, vectorViews);
}

void Game::BindColor(v8::Local<v8::ObjectTemplate> global) {
    static const Accessor accessors[] = {
        {"r", ColorGetter<&Color::r>, ColorSetter<&Color::r>},
        {"g", ColorGetter<&Color::g>, ColorSetter<&Color::g>},
        {"b", ColorGetter<&Color::b>, ColorSetter<&Color::b>},
        {"a", ColorGetter<&Color::a>, ColorSetter<&Color::a>},
    };
    BindViewClass(scriptIsolate, global, "Color", "Color", accessors, colorViews);
}

} // namespace Trel
