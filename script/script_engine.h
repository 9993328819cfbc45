#pragma once

namespace v8 {
class Isolate;
}

namespace Trel {

// The isolate of the current run; null between runs.
extern v8::Isolate* scriptIsolate;

// V8's process-wide set-up; only the first call does anything. The platform
// lives for the rest of the process.
void SetUpScriptEngineProcess();

// A new isolate for one run, with its own array-buffer allocator; it becomes
// scriptIsolate.
v8::Isolate* NewRunIsolate();

// Disposes the run's isolate and clears scriptIsolate.
void DisposeRunIsolate(v8::Isolate* isolate);

} // namespace Trel
