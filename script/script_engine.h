#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <v8.h>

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

// Counts the isolates made so far; the live run's number, or 0 between runs.
// A kept handle remembers the number of the run it was made in, because a
// later isolate may be allocated at the address of a disposed one.
uint64_t LiveRunNumber();

// Kept handles currently held in the live run, and those the last disposal
// found still held.
size_t KeptHandlesHeld();
size_t KeptHandlesLeftAtLastDisposal();

// Enters the engine: takes the lock, enters the isolate, opens a handle scope
// and, unless told not to, enters the game's kept context (when the game
// holds one). Leaves them in the reverse order.
class ScriptEntry {
  public:
    enum class Context { Enter, Skip };

    explicit ScriptEntry(v8::Isolate* isolate, Context context = Context::Enter);
    ScriptEntry(const ScriptEntry&) = delete;
    ScriptEntry& operator=(const ScriptEntry&) = delete;

    // The entered context; empty when none was entered.
    v8::Local<v8::Context> Entered() const { return entered_; }

  private:
    v8::Locker locker_;
    v8::Isolate::Scope isolateScope_;
    v8::HandleScope handleScope_;
    v8::Local<v8::Context> entered_;
    std::optional<v8::Context::Scope> contextScope_;
};

namespace detail {
void CountKeptHandle(int change);
}

// A persistent handle kept by a native object across entries into script.
// Releasing it takes the lock on the isolate it belongs to; when that
// isolate is already gone (an object that outlives its run), releasing does
// nothing, since the handle's storage went with the isolate.
template <class T> class KeptHandle {
  public:
    KeptHandle() = default;
    ~KeptHandle() { Reset(); }
    KeptHandle(const KeptHandle&) = delete;
    KeptHandle& operator=(const KeptHandle&) = delete;
    KeptHandle(KeptHandle&& other) noexcept { TakeFrom(other); }
    KeptHandle& operator=(KeptHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }

    // Empty also when the handle belongs to an earlier run.
    bool IsEmpty() const { return !Live(); }

    v8::Local<T> Get(v8::Isolate* isolate) const {
        return Live() ? Global().Get(isolate) : v8::Local<T>();
    }

    // Holds `value`, releasing whatever was held before.
    void Set(v8::Isolate* isolate, v8::Local<T> value) {
        Reset();
        if (value.IsEmpty())
            return;
        new (storage_) v8::Global<T>(isolate, value);
        run_ = LiveRunNumber();
        held_ = true;
        detail::CountKeptHandle(1);
    }

    void Reset() {
        if (!held_)
            return;
        held_ = false;
        if (run_ != LiveRunNumber())
            return; // abandoned: its isolate freed it
        ScriptEntry entry(scriptIsolate, ScriptEntry::Context::Skip);
        Global().Reset();
        Global().~Global();
        detail::CountKeptHandle(-1);
    }

  private:
    bool Live() const { return held_ && run_ == LiveRunNumber(); }
    v8::Global<T>& Global() { return *std::launder(reinterpret_cast<v8::Global<T>*>(storage_)); }
    const v8::Global<T>& Global() const {
        return *std::launder(reinterpret_cast<const v8::Global<T>*>(storage_));
    }

    void TakeFrom(KeptHandle& other) {
        if (!other.held_)
            return;
        other.held_ = false;
        if (other.run_ != LiveRunNumber())
            return;
        new (storage_) v8::Global<T>(std::move(other.Global()));
        other.Global().~Global();
        run_ = other.run_;
        held_ = true;
    }

    // Raw storage: a handle whose isolate is gone must never run its
    // destructor, which would write into the freed isolate.
    alignas(v8::Global<T>) unsigned char storage_[sizeof(v8::Global<T>)];
    uint64_t run_ = 0;
    bool held_ = false;
};

} // namespace Trel
