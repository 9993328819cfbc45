// The particle emitters' frame, per particle: every emitter's update (birth,
// ageing, colour, attractor, integration) and the queueing of its particles
// into the write buffer, in a steady state where about one particle in sixty
// dies and is replaced each frame.
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/space.h"
#include "graphics/particle_emitter.h"
#include "graphics/render_buffer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Trel;

constexpr float frameTime = 1.0f / 60.0f;

// A game that is never run, with one space of `emitters` emitters sharing
// `particles` particles, drifting under gravity toward their owners.
struct EmitterScene {
    EmitterScene(int64_t particles, int64_t emitters) {
        GameConfig config;
        config.exeFolder = "/nonexistent";
        game = std::make_unique<Game>(std::move(config));
        ParticleEmitter::RegisterType();
        game->resources->images["_particle_full"] = Image("_particle_full", {textureHandle, 0});
        Space& space = game->CreateSpace("main");
        const auto each = static_cast<float>(particles / emitters);
        for (int64_t i = 0; i < emitters; ++i) {
            Entity& entity = *space.CreateEntity("Emitter").Get();
            entity.transform.translation = {static_cast<float>(i % 10), static_cast<float>(i / 10)};
            Component& emitter = *entity.AddComponent("ParticleEmitter").Get();
            // One more than the particles it keeps: one slot always stays free.
            emitter.SetInt("numParticles", static_cast<int32_t>(each) + 1);
            // Twice what dies: the capacity, not the rate, bounds it.
            emitter.SetFloat("emitRate", each * 2.0f);
            emitter.SetFloat("minLifeTime,", 0.5f);
            emitter.SetFloat("maxLifeTime,", 1.5f);
            emitter.SetVector("minVelocity", -1.0f, -1.0f);
            emitter.SetVector("maxVelocity", 1.0f, 1.0f);
            emitter.SetVector("acceleration", 0.0f, -1.0f);
            emitter.SetColor("minEndColor", 0.0f, 0.0f, 0.0f, 0.0f);
            emitter.SetBool("attractor_On", true);
            emitter.SetBool("spriteAdditive", true);
            entity.InitializeComponents();
        }
        // Two seconds: every emitter is full and dying as fast as it emits.
        for (int frame = 0; frame < 120; ++frame)
            Frame();
    }
    ~EmitterScene() {
        game->Shutdown();
        ParticleEmitter::ClearAll();
    }

    void Frame() {
        game->WriteBuffer().Reset(0);
        ParticleEmitter::UpdateAll(frameTime);
    }

    std::unique_ptr<Game> game;
};

void BM_ParticleFrame(benchmark::State& state) {
    EmitterScene scene(state.range(0), state.range(1));
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.game->WriteBuffer().particles.positions.data());
    }
    const ParticleLists& queued = scene.game->WriteBuffer().particles;
    if (queued.Size() < static_cast<size_t>(state.range(0)) * 9 / 10)
        state.SkipWithError("the emitters are not full");
    state.counters["queued"] = static_cast<double>(queued.Size());
    state.counters["per_particle"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleFrame)
    ->ArgNames({"particles", "emitters"})
    ->Args({10000, 10})
    ->Args({10000, 100})
    ->Args({100000, 10})
    ->Args({100000, 100})
    ->Unit(benchmark::kMicrosecond);

} // namespace
