#include "script/script_engine.h"

#include "platform/affinity.h"

#include <libplatform/libplatform.h>
#include <memory>
#include <unordered_map>
#include <v8.h>

namespace Trel {

v8::Isolate* scriptIsolate = nullptr;

namespace {
constexpr int platformWorkerThreads = 4;

std::unique_ptr<v8::Platform> v8Platform;
std::unordered_map<v8::Isolate*, std::unique_ptr<v8::ArrayBuffer::Allocator>> allocators;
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
    return isolate;
}

void DisposeRunIsolate(v8::Isolate* isolate) {
    if (!isolate)
        return;
    if (scriptIsolate == isolate)
        scriptIsolate = nullptr;
    isolate->Dispose();
    allocators.erase(isolate);
}

} // namespace Trel
