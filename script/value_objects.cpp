/*
 * Gives scripts the "Vector" and "Color" classes, whose instances view a Vector2 or Color held by
 * an engine object. Binding a class installs its constructor on the global template and keeps its
 * instance template. The first view made after that instantiates the template once as a tagged
 * model, and every later view is a clone of the model with its own source and target written into
 * internal fields. Each accessor reads those fields back, asks the source for the value's current
 * address, and reads or writes one float there, doing nothing when the owner is gone. Releasing
 * drops the kept template and model, and no views are made until the classes are bound again.
 */
#include "script/value_objects.h"

#include "core/game.h"
#include "script/script_values.h"

#include <iterator>

namespace Trel {

namespace {

// One of the run's view classes: its instance template, and its first
// instance, never handed out, of which every view is a copy: copying an
// object is quicker than instantiating a template.
struct ViewClass {
    explicit ViewClass(const char* name) : type(name) {}
    // Dropping the model as well as the template matters: a model left over from an earlier
    // template would otherwise be cloned into the views of the new run.
    void Release() {
        instances.Reset();
        model.Reset();
    }

    const ScriptType type;
    // Set by BindViewClass; empty before binding and after Release, which makes MakeView return an
    // empty handle.
    KeptHandle<v8::ObjectTemplate> instances;
    // Made by the first MakeView after binding, already stamped with the type's tag.
    KeptHandle<v8::Object> model;
};

// Process-wide state: one pair for the whole run, filled by Game::BindVector2 and Game::BindColor.
ViewClass vectorViews("Vector2");
ViewClass colorViews("Color");
const ScriptType& vectorViewType = vectorViews.type;
const ScriptType& colorViewType = colorViews.type;

// Resolves the value anew at each call: null when the object is not `type`'s, was never bound, or
// its owner no longer resolves. The cast relies on the object's source being a ViewSource<Value>,
// as it is when views of `type` are bound only with sources of that value.
template <class Value> Value* ViewedValue(v8::Local<v8::Object> view, const ScriptType& type) {
    const void* source = nullptr;
    ViewTarget target;
    if (!ReadViewFields(view, type, &source, &target))
        return nullptr;
    return static_cast<const ViewSource<Value>*>(source)->resolve(target);
}

// Binds an object already tagged with its type.
void WriteBinding(v8::Local<v8::Object> object, const void* source, const ViewTarget& target) {
    // The generation and key share one word: GenerationWord packs them, and ReadViewFields splits
    // them again with WordGeneration and WordKey.
    int fields[] = {ScriptField::native, ScriptField::generation, ScriptField::source};
    void* words[] = {target.owner,
                     GenerationWord(target.generation, static_cast<uint32_t>(target.key)),
                     const_cast<void*>(source)};
    // The tag field is not written here, so the object must already carry its tag, as MakeView's
    // clones do through the model and as WriteViewFields ensures just before.
    object->SetAlignedPointerInInternalFields(static_cast<int>(std::size(fields)), fields, words);
}

template <class Value>
v8::Local<v8::Object> MakeView(ViewClass& viewClass, v8::Local<v8::Context> context,
                               const ViewSource<Value>& source, const ViewTarget& target) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::Local<v8::Object> model = viewClass.model.Get(isolate);
    // The model is built once per binding; after that each view costs one clone.
    if (model.IsEmpty()) {
        const v8::Local<v8::ObjectTemplate> instances = viewClass.instances.Get(isolate);
        // No template means the classes were never bound or were released.
        if (instances.IsEmpty() || !instances->NewInstance(context).ToLocal(&model))
            return {};
        viewClass.type.Stamp(model);
        viewClass.model.Set(isolate, model);
    }
    // The copy carries the model's tag.
    const v8::Local<v8::Object> view = model->Clone();
    // Each clone gets its own binding, so views made from one model stay independent of each
    // other.
    WriteBinding(view, &source, target);
    return view;
}

// Both classes answer a call, with or without `new`, with the receiver. An
// object `new` made views nothing; a receiver passed in is left as it is.
void ReturnReceiver(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const v8::Local<v8::Object> receiver = info.This();
    // Only an object with the full set of internal fields is cleared. Nulled fields make
    // ReadViewFields refuse it, so its accessors read undefined and ignore writes.
    if (info.IsConstructCall() && receiver->InternalFieldCount() == ScriptField::count) {
        int fields[] = {ScriptField::native, ScriptField::tag, ScriptField::generation,
                        ScriptField::source};
        void* words[] = {nullptr, nullptr, nullptr, nullptr};
        static_assert(std::size(fields) == ScriptField::count);
        receiver->SetAlignedPointerInInternalFields(ScriptField::count, fields, words);
    }
    // Without `new` the receiver is returned untouched, so calling the class as a function makes
    // no view.
    info.GetReturnValue().Set(receiver);
}

// When the view resolves to nothing, the return value is left unset, which scripts see as
// undefined.
void GetVector(const v8::PropertyCallbackInfo<v8::Value>& info, float Vector2::*field) {
    ScriptEntry entry(info, ScriptEntry::Context::Skip);
    if (const Vector2* value = ViewedValue<Vector2>(info.Holder(), vectorViewType))
        info.GetReturnValue().Set(static_cast<double>(value->*field));
}

void SetVector(v8::Local<v8::Value> assigned, const v8::PropertyCallbackInfo<void>& info,
               float Vector2::*field) {
    ScriptEntry entry(info, ScriptEntry::Context::Skip);
    // The number is converted before the value is resolved, so the resolved address is written at
    // once, with nothing in between that could move the owner.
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

// One instantiation per field gives each accessor its own plain callback, with the field chosen at
// compile time.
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
                   ViewClass& kept) {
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
    // Releasing before keeping the new template drops the model cloned from the old one, so the
    // next view is modelled on this template.
    kept.Release();
    kept.instances.Set(isolate, instances);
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
    // The tag is written on every rebind, so an object that failed the type check above is given
    // `type`'s tag here.
    object->SetAlignedPointerInInternalField(ScriptField::tag, NumberWord(type.Tag()));
    WriteBinding(object, source, target);
}

bool ReadViewFields(v8::Local<v8::Object> object, const ScriptType& type, const void** source,
                    ViewTarget* target) {
    if (!IsOfType(object, type))
        return false;
    *source = FieldWord(object, ScriptField::source);
    const void* generation = FieldWord(object, ScriptField::generation);
    *target = {FieldWord(object, ScriptField::native), WordGeneration(generation),
               static_cast<int32_t>(WordKey(generation))};
    // An object of the type whose source was never written, or was cleared by ReturnReceiver,
    // reads as false, though its target is still filled in.
    return *source != nullptr;
}

v8::Local<v8::Object> MakeVectorView(v8::Local<v8::Context> context,
                                     const ViewSource<Vector2>& source, const ViewTarget& target) {
    return MakeView(vectorViews, context, source, target);
}

v8::Local<v8::Object> MakeColorView(v8::Local<v8::Context> context, const ViewSource<Color>& source,
                                    const ViewTarget& target) {
    return MakeView(colorViews, context, source, target);
}

// After this, MakeVectorView and MakeColorView return empty handles until the classes are bound
// again.
void ReleaseValueClasses() {
    vectorViews.Release();
    colorViews.Release();
}

void Game::BindVector2(v8::Local<v8::ObjectTemplate> global) {
    static const Accessor accessors[] = {
        {"x", VectorGetter<&Vector2::x>, VectorSetter<&Vector2::x>},
        {"y", VectorGetter<&Vector2::y>, VectorSetter<&Vector2::y>},
    };
    // The class carries "Vector2" as its class name and tag but is installed on the global as
    // "Vector".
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
