#include "script/script_engine.h"

#include "core/game.h"
#include "platform/affinity.h"

#include <libplatform/libplatform.h>
#include <memory>
#include <unordered_map>

namespace Trel {

v8::Isolate* scriptIsolate = nullptr;

namespace detail {
uint64_t liveRun = 0;
} // namespace detail

namespace {
constexpr int platformWorkerThreads = 4;

std::unique_ptr<v8::Platform> v8Platform;
std::unordered_map<v8::Isolate*, std::unique_ptr<v8::ArrayBuffer::Allocator>> allocators;
uint64_t runsMade = 0;
size_t keptHandlesHeld = 0;
size_t keptHandlesLeft = 0;
} // namespace

void SetUpScriptEngineProcess() {
    if (v8Platform)
        return;
    v8::V8::InitializeICU();
    // The platform's workers must not share the main thread's pin.
    platform::SpawnUnpinned(
        [] { v8Platform = v8::platform::NewDefaultPlatform(platformWorkerThreads); });
    v8::V8::InitializePlatform(v8Platform.get());
    v8::V8::Initialize();
}

v8::Isolate* NewRunIsolate() {
    auto allocator = std::unique_ptr<v8::ArrayBuffer::Allocator>(
        v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator.get();
    v8::Isolate* isolate = v8::Isolate::New(params);
    allocators[isolate] = std::move(allocator);
    scriptIsolate = isolate;
    detail::liveRun = ++runsMade;
    keptHandlesHeld = 0;
    return isolate;
}

void DisposeRunIsolate(v8::Isolate* isolate) {
    if (!isolate)
        return;
    if (scriptIsolate == isolate) {
        scriptIsolate = nullptr;
        detail::liveRun = 0;
        keptHandlesLeft = keptHandlesHeld;
        keptHandlesHeld = 0;
    }
    isolate->Dispose();
    allocators.erase(isolate);
}

size_t KeptHandlesHeld() {
    return keptHandlesHeld;
}

size_t KeptHandlesLeftAtLastDisposal() {
    return keptHandlesLeft;
}

// Every kept handle is released as this one, whatever it holds: disposing
// of and moving a persistent handle does not depend on its type.
using AnyGlobal = v8::Global<v8::Data>;

void KeptHandleBase::Held() {
    run_ = LiveRunNumber();
    held_ = true;
    ++keptHandlesHeld;
}

void KeptHandleBase::Reset() {
    if (!held_)
        return;
    held_ = false;
    if (run_ != LiveRunNumber())
        return; // abandoned: its isolate freed it
    ScriptEntry entry(scriptIsolate, ScriptEntry::Context::Skip);
    AnyGlobal& global = detail::GlobalIn<v8::Data>(storage_);
    global.Reset();
    global.~AnyGlobal();
    --keptHandlesHeld;
}

void KeptHandleBase::TakeFrom(KeptHandleBase& other) {
    if (!other.held_)
        return;
    other.held_ = false;
    if (other.run_ != LiveRunNumber())
        return;
    AnyGlobal& moved = detail::GlobalIn<v8::Data>(other.storage_);
    new (storage_) AnyGlobal(std::move(moved));
    moved.~AnyGlobal();
    run_ = other.run_;
    held_ = true;
}

ScriptEngineHold::ScriptEngineHold(v8::Isolate* isolate) {
    if (isolate)
        entry_ = new ScriptEntry(isolate, ScriptEntry::Context::Skip);
}

ScriptEngineHold::~ScriptEngineHold() {
    delete entry_;
}

namespace {
// The innermost entry open on this thread, of whatever isolate; each entry
// links to the one it is inside of, and holds on to its lock and isolate
// when both are of one isolate.
thread_local const ScriptEntry* innermostEntry = nullptr;
} // namespace

const ScriptEntry* ScriptEntry::Enclosing(v8::Isolate* isolate) const {
    return previous_ && previous_->isolate_ == isolate ? previous_ : nullptr;
}

const ScriptEntry* ScriptEntry::Open(v8::Isolate* isolate) {
    const ScriptEntry* enclosing = Enclosing(isolate);
    if (!enclosing) {
        locker_.emplace(isolate);
        isolateScope_.emplace(isolate);
    }
    return enclosing;
}

ScriptEntry::ScriptEntry(v8::Isolate* isolate, Context context)
    : isolate_(isolate), previous_(innermostEntry), enclosing_(Open(isolate)) {
    handleScope_.emplace(isolate);
    EnterContext(context);
}

ScriptEntry::ScriptEntry(Callback, v8::Isolate* isolate, Context context)
    : isolate_(isolate), previous_(innermostEntry), enclosing_(Enclosing(isolate)) {
    EnterContext(context);
}

void ScriptEntry::EnterContext(Context context) {
    innermostEntry = this;
    if (enclosing_)
        inside_ = enclosing_->inside_;
    if (context == Context::Enter && game && game->isolate == isolate_) {
        // Mostly an enclosing entry entered it already.
        if (game->context.Holds(inside_)) {
            entered_ = inside_;
            return;
        }
        entered_ = game->context.Get(isolate_);
        if (entered_.IsEmpty())
            return;
        contextScope_.emplace(entered_);
        inside_ = entered_;
    }
}

ScriptEntry::~ScriptEntry() {
    innermostEntry = previous_;
}

} // namespace Trel
