#pragma once

#include "core/color.h"
#include "core/handlet.h"
#include "core/vector2.h"
#include "script/script_object.h"

#include <cstdint>

namespace Trel {

// A "Vector2" or "Color" view reads and writes a value that lives inside an
// engine object. It never keeps the value's address, which a pool growing or
// an entity list moving would leave dangling: it keeps a way back to the
// owner and finds the value anew at every access.

// What a view looks at: its owner (a handle cell, or whatever the source
// knows how to check), the owner's generation when the view was made, and a
// key choosing the value inside the owner.
struct ViewTarget {
    void* owner = nullptr;
    uint32_t generation = 0;
    int32_t key = 0;
};

// How views of one kind of owner reach their value: its current address, or
// null once the owner is gone. Sources live for the whole process.
template <class Value> struct ViewSource { Value* (*resolve)(const ViewTarget& target); };

// The source for owners reached through handle cells (entities, pooled
// components); `Select` picks the value by key.
template <class Owner, class Value, Value* (*Select)(Owner& owner, int32_t key)>
struct CellViewSource {
    static Value* Resolve(const ViewTarget& target) {
        Owner* owner =
            Handlet<Owner>(static_cast<HandleCell<Owner>*>(target.owner), target.generation).Get();
        return owner ? Select(*owner, target.key) : nullptr;
    }
    static ViewTarget Target(HandleCell<Owner>* cell, int32_t key) {
        return {cell, cell ? cell->generation : 0, key};
    }
    static constexpr ViewSource<Value> source{&Resolve};
};

// The fields of an object that reaches a value through a source: views, and
// transform objects, which reach a whole transform the same way. The object
// is an instance of one of the engine's templates: an accessor's holder, or
// a kept object (IsOfType). Writing leaves an object already bound so as it
// is; reading refuses an object that is not `type`'s or was never bound.
void WriteViewFields(v8::Local<v8::Object> object, const ScriptType& type, const void* source,
                     const ViewTarget& target);
bool ReadViewFields(v8::Local<v8::Object> object, const ScriptType& type, const void** source,
                    ViewTarget* target);

// New views from the run's own classes, whatever scripts did to the global
// names since; empty while the run has no classes.
v8::Local<v8::Object> MakeVectorView(v8::Local<v8::Context> context,
                                     const ViewSource<Vector2>& source, const ViewTarget& target);
v8::Local<v8::Object> MakeColorView(v8::Local<v8::Context> context, const ViewSource<Color>& source,
                                    const ViewTarget& target);

// Lets go of the run's view classes.
void ReleaseValueClasses();

} // namespace Trel
