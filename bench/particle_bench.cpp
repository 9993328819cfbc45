// The particle emitters' frame, per particle: every emitter's update (birth,
// ageing, colour, attractor, integration) and the queueing of its particles
// into the write buffer, in a steady state where about one particle in sixty
// dies and is replaced each frame; beside it, the yardstick: a bare loop over
// as many particles in as many groups that moves, ages and colours them and
// copies them into plain lists, with no births.
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/space.h"
#include "graphics/particle_emitter.h"
#include "graphics/render_buffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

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
// The particles of one group as the bare loop keeps them.
struct BareGroup {
    explicit BareGroup(size_t n)
        : positions(n), velocities(n), remaining(n, 1.0f), ages(n), colors(n),
          startColors(n, Color{1, 1, 1, 1}), endColors(n), scales(n, Vector2{1, 1}), rotations(n) {}

    std::vector<Vector2> positions, velocities;
    std::vector<float> remaining, ages;
    std::vector<Color> colors, startColors, endColors;
    std::vector<Vector2> scales;
    std::vector<float> rotations;
};

void BM_BareParticleLoop(benchmark::State& state) {
    const auto groupCount = static_cast<size_t>(state.range(1));
    const auto each = static_cast<size_t>(state.range(0) / state.range(1));
    std::vector<BareGroup> groups(groupCount, BareGroup(each));
    ParticleLists out;
    const Vector2 gravity{0.0f, -1.0f};
    for (auto _ : state) {
        out.positions.clear();
        out.colors.clear();
        out.scales.clear();
        out.rotations.clear();
        for (BareGroup& g : groups) {
            for (size_t i = 0; i < each; ++i) {
                g.velocities[i].x += gravity.x * frameTime;
                g.velocities[i].y += gravity.y * frameTime;
                g.positions[i].x += g.velocities[i].x * frameTime;
                g.positions[i].y += g.velocities[i].y * frameTime;
                g.remaining[i] -= frameTime;
                g.ages[i] = std::min(1.0f, 1.0f - g.remaining[i]);
                const float f = g.ages[i], k = 1.0f - f;
                const Color &a = g.startColors[i], &b = g.endColors[i];
                g.colors[i] = {a.r * k + b.r * f, a.g * k + b.g * f, a.b * k + b.b * f,
                               a.a * k + b.a * f};
            }
            out.positions.insert(out.positions.end(), g.positions.begin(), g.positions.end());
            out.colors.insert(out.colors.end(), g.colors.begin(), g.colors.end());
            out.scales.insert(out.scales.end(), g.scales.begin(), g.scales.end());
            out.rotations.insert(out.rotations.end(), g.rotations.begin(), g.rotations.end());
        }
        benchmark::DoNotOptimize(out.positions.data());
        benchmark::ClobberMemory();
    }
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

BENCHMARK(BM_BareParticleLoop)
    ->ArgNames({"particles", "emitters"})
    ->Args({10000, 10})
    ->Args({10000, 100})
    ->Args({100000, 10})
    ->Args({100000, 100})
    ->Unit(benchmark::kMicrosecond);

} // namespace
