#include "graphics/instance_batch.h"
#include "graphics/render_buffer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const Trel::Image image("bench", {Trel::textureHandle, 0});

// A completed buffer of sprite records at scattered depths, a few of them
// sharing one depth as sprites of one layer do, all seen by one camera.
Trel::RenderBuffer CompletedBuffer(int64_t records) {
    Trel::RenderBuffer buffer;
    Trel::Transform view;
    view.scale = {7.5f, 7.5f};
    buffer.cameraViews.push_back(view);
    for (int64_t i = 0; i < records; ++i) {
        Trel::SpriteDrawRecord record;
        record.image = &image;
        record.depth = static_cast<float>((i * 7919) % 101);
        record.x = static_cast<float>(i % 50);
        record.width = record.height = 1.0f;
        record.uvRight = record.uvBottom = 1.0f;
        record.color = {1, 1, 1, 1};
        buffer.sprites.push_back(record);
    }
    return buffer;
}

void PerRecord(benchmark::State& state) {
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The drawn copy of a completed buffer is sorted every frame.
void BM_SortByDepth(benchmark::State& state) {
    const Trel::RenderBuffer source = CompletedBuffer(state.range(0));
    for (auto _ : state) {
        Trel::RenderBuffer copy = source;
        copy.SortByDepth();
        benchmark::DoNotOptimize(copy.sprites.data());
    }
    PerRecord(state);
}
BENCHMARK(BM_SortByDepth)->Arg(256)->Arg(4096);

// The whole CPU side of a frame's sprites: copy the completed buffer, sort
// the copy, build its camera matrices and one batch per record.
void BM_FramePath(benchmark::State& state) {
    const Trel::RenderBuffer source = CompletedBuffer(state.range(0));
    const std::unordered_map<std::string, Trel::Image> images;
    std::vector<Trel::InstanceBatch> batches;
    for (auto _ : state) {
        Trel::RenderBuffer copy = source;
        copy.SortByDepth();
        const Trel::FrameCameras cameras = Trel::MakeFrameCameras(copy.cameraViews, 1920, 1080);
        batches.clear();
        Trel::BuildInstanceBatches(copy, cameras, images, batches);
        benchmark::DoNotOptimize(batches.data());
        benchmark::ClobberMemory();
    }
    PerRecord(state);
}
BENCHMARK(BM_FramePath)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
