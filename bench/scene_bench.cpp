// The built game on one level of N 32x32 pixel sprites of one texture,
// moving and turning or still (bench/game_copy.h says how it runs). The
// level's script times 200 frames after 60 warm-up frames and prints the
// mean; that figure is the benchmark's time.
#include "game_copy.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The mean frame time the scene printed; empty when the game failed. Its
// data folder: the scene's script, archetype and texture from bench/scene,
// the engine's shaders from the game's own data folder, and the level
// written for this count of sprites.
std::optional<double> RunScene(int64_t count, bool moving, std::string& why) {
    Trel::bench::GameCopy copy;
    if (!copy.root.empty()) {
        fs::copy(TREL_SCENE_DIR, copy.data, fs::copy_options::recursive);
        fs::copy(copy.GameData() / "Shaders", copy.data / "Shaders", fs::copy_options::recursive);
        fs::create_directories(copy.data / "Levels");
        std::ofstream(copy.data / "Levels" / "SplashScreens.level.json")
            << R"({"spaces": [{"name": "main", "camera": {"size": 33.75}, "entities": [)"
            << R"({"name": "Swarm", "components": [{"name": "Swarm", "properties": {"count": )"
            << count << R"(, "moving": )" << (moving ? "true" : "false") << "}}]}]}]}\n";
    }
    const std::optional<std::string> output = copy.Run({}, why);
    if (!output)
        return std::nullopt;
    const std::string marker = "ms per frame: ";
    const size_t at = output->find(marker);
    if (at == std::string::npos) {
        why = "the scene printed no frame time:\n" + *output;
        return std::nullopt;
    }
    return std::stod(output->substr(at + marker.size()));
}

void BM_Scene(benchmark::State& state) {
    const int64_t count = state.range(0);
    const bool moving = state.range(1) != 0;
    for (auto _ : state) {
        std::string why;
        const std::optional<double> milliseconds = RunScene(count, moving, why);
        if (!milliseconds) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(*milliseconds / 1000.0);
        state.counters["ms_per_frame"] = *milliseconds;
    }
}
BENCHMARK(BM_Scene)
    ->ArgNames({"sprites", "moving"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
