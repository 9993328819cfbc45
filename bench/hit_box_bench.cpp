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

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Trel;

// A game that is never run, with one space of hit-box managers: fighters
// with a body box and a damage box, all on one point or a little apart on a
// grid as a crowded level has them; or a few entities whose animation frame
// stacks many 1x1 boxes of both kinds on one point.
struct HitBoxScene {
    enum Layout { piled, spread, stacked };

    HitBoxScene(int64_t count, Layout layout) {
        GameConfig config;
        config.exeFolder = "/nonexistent";
        game = std::make_unique<Game>(std::move(config));
        HitBoxManager::RegisterType();
        Space& space = game->CreateSpace("main");
        const int64_t columns = 40;
        for (int64_t i = 0; i < count; ++i) {
            Entity& entity = *space.CreateEntity("Fighter").Get();
            if (layout == spread) {
                entity.transform.translation = {static_cast<float>(i % columns) * 1.5f,
                                                static_cast<float>(i / columns) * 1.5f};
            }
            entity.AddComponent("HitBoxManager");
            entity.InitializeComponents();
            auto& manager =
                static_cast<HitBoxManager&>(*entity.GetComponent("HitBoxManager").Get());
            if (layout == stacked) {
                for (int32_t k = 0; k < 100; ++k)
                    manager.AddRectHitBox(1 + k % 2, {0.0f, 0.0f}, 0.5f, 0.5f);
            } else {
                manager.AddRectHitBox(1, {0.0f, 0.0f}, 0.5f, 0.8f);
                manager.AddCircleHitBox(2, {0.6f, 0.2f}, 0.4f);
            }
            managers.push_back(&manager);
        }
    }
    ~HitBoxScene() {
        game->Shutdown();
        HitBoxManager::ClearAll();
    }

    // The test of every box of each manager against every other's that hit
    // boxes had before the broad phase, with its boxes placed once a frame
    // and each hit looked for only among those on the same other manager.
    void DetectHitsPairwise() {
        placed.resize(managers.size());
        for (size_t i = 0; i < managers.size(); ++i) {
            placed[i].clear();
            for (const HitBox& box : managers[i]->boxes)
                placed[i].push_back(PlaceHitBox(box, managers[i]->owner.Get()->transform));
        }
        for (size_t i = 0; i < managers.size(); ++i) {
            std::vector<HitRecord>& hits = managers[i]->frameHits;
            hits.clear();
            for (size_t j = 0; j < managers.size(); ++j) {
                if (j == i)
                    continue;
                const auto fromOther = static_cast<std::ptrdiff_t>(hits.size());
                const int32_t otherId = managers[j]->owner.Get()->id;
                for (size_t a = 0; a < placed[i].size(); ++a) {
                    for (size_t b = 0; b < placed[j].size(); ++b) {
                        if (!HitBoxesOverlap(placed[i][a], placed[j][b]))
                            continue;
                        const Hit hit{otherId, managers[i]->boxes[a].kind,
                                      managers[j]->boxes[b].kind};
                        if (std::find(hits.begin() + fromOther, hits.end(), hit) == hits.end())
                            hits.emplace_back(hit);
                    }
                }
            }
        }
    }

    std::unique_ptr<Game> game;
    std::vector<HitBoxManager*> managers;
    std::vector<std::vector<PlacedHitBox>> placed;
};

// One frame of hit detection, through the engine's search or the pairwise
// test, and with `events` the managers' event bookkeeping, which is the same
// work either way.
void HitBoxFrame(benchmark::State& state, int64_t count, HitBoxScene::Layout layout, bool pairwise,
                 bool events = true) {
    HitBoxScene scene(count, layout);
    for (auto _ : state) {
        if (pairwise)
            scene.DetectHitsPairwise();
        else
            HitBoxManager::DetectHits();
        if (events)
            HitBoxManager::UpdateAll(1.0f / 60.0f);
    }
    state.SetComplexityN(state.range(0));
}

// The argument counts boxes: a fighter has two.
void PiledBoxCounts(benchmark::internal::Benchmark* bench) {
    bench->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
}

void BM_HitBoxFramePiled(benchmark::State& state) {
    HitBoxFrame(state, state.range(0) / 2, HitBoxScene::piled, false);
}
BENCHMARK(BM_HitBoxFramePiled)->Apply(PiledBoxCounts);

void BM_HitBoxFramePiledPairwise(benchmark::State& state) {
    HitBoxFrame(state, state.range(0) / 2, HitBoxScene::piled, true);
}
BENCHMARK(BM_HitBoxFramePiledPairwise)->Apply(PiledBoxCounts);

void BM_HitBoxDetectPiled(benchmark::State& state) {
    HitBoxFrame(state, state.range(0) / 2, HitBoxScene::piled, false, false);
}
BENCHMARK(BM_HitBoxDetectPiled)->Apply(PiledBoxCounts);

void BM_HitBoxDetectPiledPairwise(benchmark::State& state) {
    HitBoxFrame(state, state.range(0) / 2, HitBoxScene::piled, true, false);
}
BENCHMARK(BM_HitBoxDetectPiledPairwise)->Apply(PiledBoxCounts);

// The argument counts entities of 100 boxes each.
void BM_HitBoxFrameStacked(benchmark::State& state) {
    HitBoxFrame(state, state.range(0), HitBoxScene::stacked, false);
}
BENCHMARK(BM_HitBoxFrameStacked)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_HitBoxFrameStackedPairwise(benchmark::State& state) {
    HitBoxFrame(state, state.range(0), HitBoxScene::stacked, true);
}
BENCHMARK(BM_HitBoxFrameStackedPairwise)->Arg(10)->Unit(benchmark::kMillisecond);

// The argument counts fighters.
void BM_HitBoxFrameSpread(benchmark::State& state) {
    HitBoxFrame(state, state.range(0), HitBoxScene::spread, false);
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
