#pragma once

#include "core/scriptable.h"

#include <new>
#include <optional>
#include <v8.h>

namespace Trel {

// Enters the engine: takes the lock, enters the isolate, opens a handle scope
// and, unless told not to, enters the game's kept context (when the game
// holds one). Leaves them in the reverse order. Inside another entry on the
// same thread (a dispatch from a frame that holds the engine) the lock and
// the isolate are already held, and so is the context when an enclosing
// entry entered the kept one: such an entry opens only its handle scope. A
// callback of a running script enters with its callback information: V8
// holds the lock and the isolate while the script runs and opens a handle
// scope around every callback, so such an entry opens at most the context.
class ScriptEntry {
  public:
    enum class Context { Enter, Skip };

    explicit ScriptEntry(v8::Isolate* isolate, Context context = Context::Enter);
    template <class T>
    explicit ScriptEntry(const v8::FunctionCallbackInfo<T>& info, Context context = Context::Enter)
        : ScriptEntry(Callback{}, info.GetIsolate(), context) {}
    template <class T>
    explicit ScriptEntry(const v8::PropertyCallbackInfo<T>& info, Context context = Context::Enter)
        : ScriptEntry(Callback{}, info.GetIsolate(), context) {}
    ~ScriptEntry();
    ScriptEntry(const ScriptEntry&) = delete;
    ScriptEntry& operator=(const ScriptEntry&) = delete;

    // The entered context; empty when none was entered.
    v8::Local<v8::Context> Entered() const { return entered_; }

  private:
    struct Callback {};
    ScriptEntry(Callback, v8::Isolate* isolate, Context context);

    // Takes the lock and enters the isolate unless the entry this one is
    // inside of did so for the same isolate; returns that entry, or null.
    const ScriptEntry* Open(v8::Isolate* isolate);
    // The entry this one is inside of, for the same isolate; null if none.
    const ScriptEntry* Enclosing(v8::Isolate* isolate) const;
    void EnterContext(Context context);

    std::optional<v8::Locker> locker_;
    std::optional<v8::Isolate::Scope> isolateScope_;
    v8::Isolate* isolate_;
    const ScriptEntry* previous_;
    const ScriptEntry* enclosing_;
    std::optional<v8::HandleScope> handleScope_;
    v8::Local<v8::Context> entered_;
    // The kept context that this entry or an enclosing one entered.
    v8::Local<v8::Context> inside_;
    std::optional<v8::Context::Scope> contextScope_;
};

namespace detail {
// A kept handle's storage seen as the persistent handle it holds.
template <class T> v8::Global<T>& GlobalIn(unsigned char* storage) {
    static_assert(sizeof(v8::Global<T>) == sizeof(void*));
    return *std::launder(reinterpret_cast<v8::Global<T>*>(storage));
}
} // namespace detail

template <class T> v8::Local<T> KeptHandle<T>::Get(v8::Isolate* isolate) const {
    if (!Live())
        return {};
    return detail::GlobalIn<T>(const_cast<unsigned char*>(storage_)).Get(isolate);
}

template <class T> bool KeptHandle<T>::Holds(v8::Local<T> value) const {
    return Live() && !value.IsEmpty() &&
           detail::GlobalIn<T>(const_cast<unsigned char*>(storage_)) == value;
}

template <class T> void KeptHandle<T>::Set(v8::Isolate* isolate, v8::Local<T> value) {
    Reset();
    if (value.IsEmpty())
        return;
    new (storage_) v8::Global<T>(isolate, value);
    Held();
}

} // namespace Trel
