#pragma once

#include <cstddef>
#include <cstdint>

// The script engine's types, named only: what touches script values lives
// in script/ and in the types' binding files.
namespace v8 {
class Context;
class Function;
class Isolate;
class Object;
class ObjectTemplate;
class Value;
template <class T> class Local;
} // namespace v8

namespace Trel {

// The isolate of the current run; null between runs, so that nothing released
// after a run ends can reach the disposed isolate.
extern v8::Isolate* scriptIsolate;

// V8's process-wide set-up; only the first call does anything. The platform
// lives for the rest of the process.
void SetUpScriptEngineProcess();

// A new isolate for one run, with its own array-buffer allocator; it becomes
// scriptIsolate.
v8::Isolate* NewRunIsolate();

// Disposes the run's isolate and clears scriptIsolate. Kept handles of that
// run still held at this point are counted, then abandoned.
void DisposeRunIsolate(v8::Isolate* isolate);

namespace detail {
extern uint64_t liveRun;
} // namespace detail

// Counts the isolates made so far; the live run's number, or 0 between runs.
// A kept handle remembers the number of the run it was made in, because a
// later isolate may be allocated at the address of a disposed one. Read at
// every use of a kept handle, so read in place.
inline uint64_t LiveRunNumber() {
    return detail::liveRun;
}

// Kept handles currently held in the live run, and those the last disposal
// found still held.
size_t KeptHandlesHeld();
size_t KeptHandlesLeftAtLastDisposal();

class ScriptEntry;

// Holds the engine (lock, isolate and handle scope, no context) over native
// work that lets go of many script handles; nothing without an isolate.
class ScriptEngineHold {
  public:
    explicit ScriptEngineHold(v8::Isolate* isolate);
    ~ScriptEngineHold();
    ScriptEngineHold(const ScriptEngineHold&) = delete;
    ScriptEngineHold& operator=(const ScriptEngineHold&) = delete;

  private:
    ScriptEntry* entry_ = nullptr;
};

// What every kept handle shares, whatever it holds: the engine's persistent
// handles all have one layout.
class KeptHandleBase {
  public:
    // Empty also when the handle belongs to an earlier run.
    bool IsEmpty() const { return !Live(); }
    void Reset();

  protected:
    KeptHandleBase() = default;
    // Most kept handles never hold anything (a contact no listener saw):
    // they go without a call.
    ~KeptHandleBase() {
        if (held_)
            Reset();
    }
    KeptHandleBase(const KeptHandleBase&) = delete;
    KeptHandleBase& operator=(const KeptHandleBase&) = delete;
    KeptHandleBase(KeptHandleBase&& other) noexcept { TakeFrom(other); }
    KeptHandleBase& operator=(KeptHandleBase&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }

    bool Live() const { return held_ && run_ == LiveRunNumber(); }
    void TakeFrom(KeptHandleBase& other);
    // After the handle was built in `storage_`.
    void Held();

    // Raw storage: a handle whose isolate is gone must never run its
    // destructor, which would write into the freed isolate.
    alignas(void*) unsigned char storage_[sizeof(void*)];
    uint64_t run_ = 0;
    bool held_ = false;
};

// A persistent handle kept by a native object across entries into script.
// Releasing it takes the lock on the isolate it belongs to; when that
// isolate is already gone (an object that outlives its run), releasing does
// nothing, since the handle's storage went with the isolate. Get and Set
// are for code that includes script/script_engine.h, and so is Holds.
template <class T> class KeptHandle : public KeptHandleBase {
  public:
    KeptHandle() = default;
    KeptHandle(KeptHandle&&) noexcept = default;
    KeptHandle& operator=(KeptHandle&&) noexcept = default;

    v8::Local<T> Get(v8::Isolate* isolate) const;
    // Whether it holds `value`; makes no handle.
    bool Holds(v8::Local<T> value) const;
    // Holds `value`, releasing whatever was held before.
    void Set(v8::Isolate* isolate, v8::Local<T> value);
};

// One script-visible native type. Its tag is unique in the process.
class ScriptType {
  public:
    explicit ScriptType(const char* name);
    ScriptType(const ScriptType&) = delete;
    ScriptType& operator=(const ScriptType&) = delete;

    const char* Name() const { return name_; }
    int32_t Tag() const { return tag_; }

    // Gives a template's instances the engine's internal fields.
    static void Prepare(v8::Local<v8::ObjectTemplate> instanceTemplate);
    // Marks a new instance as this type's, bound to nothing.
    void Stamp(v8::Local<v8::Object> instance) const;
    // Whether `value` is an instance this type stamped; nothing else may have
    // its internal fields read.
    bool Owns(v8::Local<v8::Value> value) const;

  private:
    const char* name_;
    int32_t tag_;
};

// The kept object template of one script-visible type, built on a run's
// first frame and released at shutdown (or when its pool is cleared).
class ScriptTemplate {
  public:
    explicit ScriptTemplate(const char* name) : type(name) {}

    // A fresh template with the engine's internal fields, replacing any still
    // held; the caller adds accessors and methods.
    v8::Local<v8::ObjectTemplate> Build(v8::Isolate* isolate);
    bool IsBuilt() const { return !handle_.IsEmpty(); }
    // A new stamped instance; empty when the template is not built.
    v8::Local<v8::Object> NewInstance(v8::Local<v8::Context> context);
    void Release() { handle_.Reset(); }

    const ScriptType type;

  private:
    KeptHandle<v8::ObjectTemplate> handle_;
};

// Keeps the one script object of a native object, made on first use so that
// scripts can compare it by identity and store their own properties on it.
class Scriptable {
  public:
    Scriptable() = default;
    virtual ~Scriptable() = default;
    Scriptable(Scriptable&&) = default;
    Scriptable& operator=(Scriptable&&) = default;

    // The kept object, made from `scriptTemplate` when there is none. Field 0
    // is left to the caller, which writes it at every hand-out. Empty when
    // the template is not built.
    v8::Local<v8::Object> GetInstance(ScriptTemplate& scriptTemplate);
    // The kept object without making one; empty when there is none. Needs the
    // caller's handle scope.
    v8::Local<v8::Object> KeptInstance() const;
    void ReleaseScriptObject() { scriptObject_.Reset(); }
    // Keeps an object the scripts made as this native object's one object.
    void KeepScriptObject(v8::Local<v8::Object> object);
    // For objects reached by address: the kept object stops reaching this
    // native object, so a script still holding it sees it as gone, and is
    // let go of.
    void DetachScriptObject();

  private:
    KeptHandle<v8::Object> scriptObject_;
};

} // namespace Trel
