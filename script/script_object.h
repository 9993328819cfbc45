#pragma once

#include "core/handlet.h"
#include "script/script_engine.h"

#include <cstdint>
#include <initializer_list>

namespace Trel {

class Component;

// Internal fields of every script object the engine makes from its own
// templates. Field 0 says which native object the script object stands for;
// the type tag lets a callback refuse a receiver made from another template
// (`e.Destroy.call(space)`), and the generation lets a handle cell that now
// serves a newer object read as gone.
namespace ScriptField {
enum : int {
    native = 0,     // the handle cell or the object's address
    tag = 1,        // the ScriptType's tag
    generation = 2, // the handle cell's generation when field 0 was written;
                    // views: and which value of the owner
    source = 3,     // views: how the value is found inside its owner
    count = 4,
};
}

// The fields hold raw words that the garbage collector passes over and that
// read back without making a handle: addresses, whose low bit is clear, and
// numbers shifted left by one so that theirs is too. Every instance of an
// engine template has all its words written before a script can reach it
// (zero where nothing is bound).
static_assert(sizeof(uintptr_t) == 8, "a shifted 32-bit number must fit a word");
inline void* NumberWord(uint32_t number) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(number) << 1);
}
// A cell's generation and a view's key share a word, the generation in its
// high half: a view is bound with one write fewer. Keys are small counts.
inline void* GenerationWord(uint32_t generation, uint32_t key = 0) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(generation) << 32 |
                                   static_cast<uintptr_t>(key & 0x7fffffffu) << 1);
}
inline uint32_t WordGeneration(const void* word) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word) >> 32);
}
inline uint32_t WordKey(const void* word) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word)) >> 1;
}
inline void* FieldWord(v8::Local<v8::Object> object, int field) {
    return object->GetAlignedPointerFromInternalField(field);
}

// `keeper`'s object, made from `made` on first use and bound by `bind` at
// every hand-out; empty while the run has no such template. Needs an
// entered context. The object's handle is the only one it leaves in the
// caller's scope: binding writes raw words.
template <class Bind>
v8::Local<v8::Object> HandOut(Scriptable& keeper, ScriptTemplate& made, Bind bind) {
    if (!scriptIsolate)
        return {};
    const v8::Local<v8::Object> object = keeper.GetInstance(made);
    if (object.IsEmpty())
        return {};
    bind(object);
    return object;
}

// Gives an engine object back to the calling script; an empty one (no
// template this run, or a gone native object) leaves the result undefined.
template <class Info> void ReturnObject(const Info& info, v8::Local<v8::Object> object) {
    if (!object.IsEmpty())
        info.GetReturnValue().Set(object);
}

// Opens a native callback whose receiver is an engine object: enters the
// engine, and finds the native object behind the receiver through `find`,
// which checks the receiver's type tag. Receiver() looks again at every
// call, and is null when the receiver is not of the type or its object is
// gone: converting an argument can run script that removes the object or
// moves it, so callbacks convert first and take the object after.
template <auto find> class ScriptCall {
  public:
    template <class Info>
    explicit ScriptCall(const Info& info) : entry_(info), holder_(info.Holder()) {}

    auto Receiver() const { return find(holder_); }
    v8::Local<v8::Context> Entered() const { return entry_.Entered(); }

  private:
    ScriptEntry entry_;
    v8::Local<v8::Object> holder_;
};

// A callback that converts nothing: `body` runs on the receiver's native
// object, and does not run when there is none.
template <auto find, class Info, class Body> void OnReceiver(const Info& info, Body body) {
    const ScriptCall<find> call(info);
    if (auto* native = call.Receiver())
        body(*native);
}

// The members of a template: accessors without setters, and methods.
struct ScriptGetter {
    const char* name;
    v8::AccessorNameGetterCallback callback;
};
struct ScriptMethod {
    const char* name;
    v8::FunctionCallback callback;
};
void AddGetters(v8::Local<v8::ObjectTemplate> made, std::initializer_list<ScriptGetter> getters);
void AddMethods(v8::Local<v8::ObjectTemplate> made, std::initializer_list<ScriptMethod> methods);

// Entities and pooled components: field 0 holds the handle cell. `object`
// is an instance of `type`'s template. One already bound to the cell, as a
// kept one handed out again mostly is, is left as it is.
template <class T>
void BindCell(v8::Local<v8::Object> object, const ScriptType& type, HandleCell<T>* cell) {
    const uint32_t generation = cell ? cell->generation : 0;
    if (cell && FieldWord(object, ScriptField::tag) == NumberWord(type.Tag()) &&
        FieldWord(object, ScriptField::native) == cell &&
        WordGeneration(FieldWord(object, ScriptField::generation)) == generation)
        return;
    int fields[] = {ScriptField::tag, ScriptField::native, ScriptField::generation};
    void* words[] = {NumberWord(type.Tag()), cell, GenerationWord(generation)};
    object->SetAlignedPointerInInternalFields(3, fields, words);
}

// Whether `instance`, an object made from one of the engine's templates, is
// `type`'s: only its tag is read. An accessor's holder is such an object,
// since V8 calls an accessor only with the object its template put the
// accessor on; any other value goes through ScriptType::Owns.
inline bool IsOfType(v8::Local<v8::Object> instance, const ScriptType& type) {
    return FieldWord(instance, ScriptField::tag) == NumberWord(type.Tag());
}

// The handle a bound object of a cell type holds.
template <class T> Handlet<T> BoundCell(v8::Local<v8::Object> object) {
    return Handlet<T>(static_cast<HandleCell<T>*>(FieldWord(object, ScriptField::native)),
                      WordGeneration(FieldWord(object, ScriptField::generation)));
}

// The handle the object holds when it is `type`'s and bound; a handle that
// reads null otherwise. Callbacks convert their arguments first and turn the
// handle into an address only then, since a conversion can run script that
// removes the object or moves it.
template <class T> Handlet<T> CellOf(v8::Local<v8::Value> value, const ScriptType& type) {
    return type.Owns(value) ? BoundCell<T>(value.As<v8::Object>()) : Handlet<T>();
}
// The same for an accessor's holder.
template <class T> Handlet<T> HolderCellOf(v8::Local<v8::Object> holder, const ScriptType& type) {
    return IsOfType(holder, type) ? BoundCell<T>(holder) : Handlet<T>();
}

// The pooled component of type T that an object of T's template stands
// for; null when the value is not one or its component is gone.
template <class T> T* ComponentIn(v8::Local<v8::Value> value) {
    return static_cast<T*>(CellOf<Component>(value, T::scriptTemplate.type).Get());
}

// Whether `value` is an object of any of the engine's types, bound to its
// native object (which may be gone since).
bool IsEngineObject(v8::Local<v8::Value> value);

// Spaces, cameras and transforms: field 0 holds the object's address,
// written again at every hand-out.
void BindAddress(v8::Local<v8::Object> object, const ScriptType& type, void* address);
void* AddressIn(v8::Local<v8::Value> value, const ScriptType& type);
// The object stops reaching its native object: scripts still holding it see
// it as gone.
void UnbindAddress(v8::Local<v8::Object> object);
template <class T> T* AddressOf(v8::Local<v8::Value> value, const ScriptType& type) {
    return static_cast<T*>(AddressIn(value, type));
}

} // namespace Trel
