#include "graphics/render_buffer.h"

#include <benchmark/benchmark.h>

namespace {

// The drawn copy of a completed buffer is sorted every frame.
void BM_SortByDepth(benchmark::State& state) {
    Trel::RenderBuffer source;
    for (int i = 0; i < state.range(0); ++i) {
        Trel::SpriteDrawRecord record;
        record.depth = static_cast<float>((i * 7919) % 101);
        source.sprites.push_back(record);
    }
    for (auto _ : state) {
        Trel::RenderBuffer copy = source;
        copy.SortByDepth();
        benchmark::DoNotOptimize(copy.sprites.data());
    }
}
BENCHMARK(BM_SortByDepth)->Arg(256)->Arg(4096);

} // namespace
