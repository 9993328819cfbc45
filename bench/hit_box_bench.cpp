// Hostile crowds for the per-frame bookkeeping of hits and contacts: every
// hit-box manager's boxes tested against every other's, and the contact
// records of bodies piled on one point sorted into their event sets. No
// listener runs: what is timed is what the engine does before any script.
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "physics/body.h"
#include "physics/event_sets.h"
#include "physics/hit_box_manager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Trel;

// A game that is never run, with one space of N hit-box managers, each with
// a body box and a damage box: all on one point, or a little apart on a
// grid as a crowded level has them.
struct HitBoxScene {
    HitBoxScene(int64_t count, bool piled) {
        GameConfig config;
        config.exeFolder = "/nonexistent";
        game = std::make_unique<Game>(std::move(config));
        HitBoxManager::RegisterType();
        Space& space = game->CreateSpace("main");
        const int64_t columns = 40;
        for (int64_t i = 0; i < count; ++i) {
            Entity& entity = *space.CreateEntity("Fighter").Get();
            if (!piled) {
                entity.transform.translation = {static_cast<float>(i % columns) * 1.5f,
                                                static_cast<float>(i / columns) * 1.5f};
            }
            entity.AddComponent("HitBoxManager");
            entity.InitializeComponents();
            auto& manager =
                static_cast<HitBoxManager&>(*entity.GetComponent("HitBoxManager").Get());
            manager.AddRectHitBox(1, {0.0f, 0.0f}, 0.5f, 0.8f);
            manager.AddCircleHitBox(2, {0.6f, 0.2f}, 0.4f);
        }
    }
    ~HitBoxScene() {
        game->Shutdown();
        HitBoxManager::ClearAll();
    }

    std::unique_ptr<Game> game;
};

// One frame of hit detection and the managers' event bookkeeping.
void HitBoxFrame(benchmark::State& state, bool piled) {
    HitBoxScene scene(state.range(0), piled);
    for (auto _ : state)
        HitBoxManager::UpdateFrame(1.0f / 60.0f);
    state.SetComplexityN(state.range(0));
}

void BM_HitBoxFramePiled(benchmark::State& state) {
    HitBoxFrame(state, true);
}
BENCHMARK(BM_HitBoxFramePiled)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_HitBoxFrameSpread(benchmark::State& state) {
    HitBoxFrame(state, false);
}
BENCHMARK(BM_HitBoxFrameSpread)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

// N bodies on one point: each step records every pair on both bodies, as the
// collision step does, for three steps of one frame; then each body sorts
// its contacts into its event sets.
void BM_ContactBookkeepingPiled(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    std::vector<Body> bodies(static_cast<size_t>(count));
    std::vector<EventSets<ContactRecord>> sets(static_cast<size_t>(count));
    for (auto _ : state) {
        for (int step = 0; step < 3; ++step) {
            for (int32_t i = 0; i < count; ++i) {
                for (int32_t j = i + 1; j < count; ++j) {
                    bodies[static_cast<size_t>(i)].RecordContact(j);
                    bodies[static_cast<size_t>(j)].RecordContact(i);
                }
            }
        }
        for (int32_t i = 0; i < count; ++i)
            sets[static_cast<size_t>(i)].Advance(bodies[static_cast<size_t>(i)].stepContacts);
        benchmark::DoNotOptimize(sets.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContactBookkeepingPiled)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
