// The CPU side of a frame's sprites, per sprite: the sprites' update into the
// write buffer, the depth sort of the completed buffer and the instance
// build. The hand-off between them only switches buffer indices.
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/space.h"
#include "graphics/instance_batch.h"
#include "graphics/render_buffer.h"
#include "graphics/sprite.h"
#include "graphics/sprite_instance.h"
#include "graphics/window.h"
#include "platform/null/null_window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Trel;

void PerRecord(benchmark::State& state) {
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A completed buffer of sprite records at scattered depths, a few of them
// sharing one depth as sprites of one layer do.
RenderBuffer ScatteredBuffer(int64_t records, const Image& image) {
    RenderBuffer buffer;
    for (int64_t i = 0; i < records; ++i) {
        SpriteDrawRecord record;
        record.image = &image;
        record.depth = static_cast<float>((i * 7919) % 101);
        buffer.sprites.push_back(record);
    }
    return buffer;
}

void BM_SortByDepth(benchmark::State& state) {
    const Image image("bench", {textureHandle, 0});
    RenderBuffer buffer = ScatteredBuffer(state.range(0), image);
    for (auto _ : state) {
        buffer.SortByDepth();
        benchmark::ClobberMemory();
    }
    PerRecord(state);
}
BENCHMARK(BM_SortByDepth)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A game that is never run, with one space of N sprites of one image spread
// over a 1920x1080 window's view, all in sight.
struct SpriteScene {
    explicit SpriteScene(int64_t count) {
        GameConfig config;
        config.exeFolder = "/nonexistent";
        game = std::make_unique<Game>(std::move(config));
        game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
        game->window->width = 1920;
        game->window->height = 1080;
        Sprite::RegisterType();
        Image& image = game->resources->images["dot"] = Image("dot", {textureHandle, 0});
        image.pixelsPerUnit = 32;
        space = &game->CreateSpace("main");
        space->camera.size = 33.75f;
        for (int64_t i = 0; i < count; ++i) {
            Entity& entity = *space->CreateEntity("Dot").Get();
            entity.transform.translation = {static_cast<float>(i % 60 - 30),
                                            static_cast<float>(i / 60 % 34 - 17)};
            entity.AddComponent("Sprite")->SetString("image", "dot");
            entity.InitializeComponents();
        }
    }
    ~SpriteScene() {
        game->Shutdown();
        Sprite::ClearAll();
    }

    std::unique_ptr<Game> game;
    Space* space = nullptr;
};

void BM_SpriteFramePath(benchmark::State& state) {
    SpriteScene scene(state.range(0));
    Game& game = *scene.game;
    FrameInstances frame;
    for (auto _ : state) {
        RenderBuffer& buffer = game.WriteBuffer();
        buffer.Reset(0);
        Sprite::UpdateAll(0.016f);
        buffer.cameraViews.push_back(scene.space->camera.GetViewTransform());
        buffer.SortByDepth();
        const FrameCameras cameras = MakeFrameCameras(buffer.cameraViews, 1920, 1080);
        BuildInstanceBatches(buffer, cameras, game.resources->images, frame);
        if (frame.instances.size() != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("not every sprite was drawn");
            return;
        }
        benchmark::DoNotOptimize(frame.instances.data());
        frame.Clear();
    }
    PerRecord(state);
}
BENCHMARK(BM_SpriteFramePath)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The frame path's yardstick: copying, per sprite, the draw record and the
// instance it writes, from memory read in order.
void BM_SpriteRecordCopy(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<SpriteDrawRecord> records(count);
    const std::vector<SpriteInstance> instances(count);
    std::vector<SpriteDrawRecord> recordsOut(count);
    std::vector<SpriteInstance> instancesOut(count);
    for (auto _ : state) {
        std::copy(records.begin(), records.end(), recordsOut.begin());
        std::copy(instances.begin(), instances.end(), instancesOut.begin());
        benchmark::ClobberMemory();
    }
    PerRecord(state);
}
BENCHMARK(BM_SpriteRecordCopy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
