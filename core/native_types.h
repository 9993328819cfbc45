#pragma once

#include <vector>

namespace v8 {
class Isolate;
}

namespace Trel {

// The places in the game update where native pools run, in the order the
// update reaches them.
enum class UpdateStage {
    FixedStep,  // once per fixed step, with the fixed step; not in edit mode
    Simulation, // after the fixed steps, with the scaled time; not in edit mode
    Drawing,    // last, with the scaled time: the pools queue their draw records
};

// One of a type's per-frame jobs: usually its pool's UpdateAll, or a
// function of the type's own when the stage asks more of it (a fixed step
// that also resolves collisions, a hit test before the pool's update).
struct StageUpdate {
    UpdateStage stage;
    int order; // place among the stage's jobs
    void (*run)(float dt);
};

// One native component type: how it registers, when its pool runs and is
// cleared, and when its script template is built and released.
struct NativeType {
    void (*registerType)();
    std::vector<StageUpdate> updates;
    // Place in the shutdown's pool clearing; 0: the pool is never cleared.
    int clearOrder = 0;
    void (*clearAll)() = nullptr;
    // Place among the first frame's script templates (the engine's own ones
    // included); 0: the type has no template.
    int templateOrder = 0;
    void (*bindScript)(v8::Isolate*) = nullptr;
    void (*releaseScript)() = nullptr;
};

// The table, in start-up registration order.
const std::vector<NativeType>& NativeTypes();

// The walks over the table.
void RegisterNativeTypes();
void UpdateNativePools(UpdateStage stage, float dt);
// Each cleared pool also releases its type's template.
void ClearNativePools();
void ReleaseNativeTemplates();

} // namespace Trel
