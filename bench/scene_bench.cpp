// The built game, run as a player runs it on an X server of its own (Xvfb,
// 1920x1080, so Mesa's software renderer draws), with one level of N 32x32
// pixel sprites of one texture, moving and turning or still. The level's
// script times 200 frames after 60 warm-up frames and prints the mean; that
// figure is the benchmark's time. TREL_SCENE_GAME may name another build's
// game executable (with its data folder beside it) to compare builds back to
// back on the same machine.
#include "../tests/child_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Trel::testing::ChildProcess;
using Trel::testing::ReadFile;
using Trel::testing::UnattendedGameEnvironment;
using Trel::testing::VirtualScreen;

// The game beside a data folder of the scene: its script, archetype and
// texture from bench/scene, the engine's shaders from the built game, and
// the level written for this count of sprites.
class SceneFolder {
  public:
    SceneFolder(int64_t count, bool moving) {
        std::string pattern = (fs::temp_directory_path() / "trel-scene-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        root = pattern;
        const char* other = std::getenv("TREL_SCENE_GAME");
        const fs::path executable = other && *other ? other : TREL_GAME_PATH;
        game = root / executable.filename();
        std::error_code linked;
        fs::create_hard_link(executable, game, linked);
        if (linked)
            fs::copy_file(executable, game);
        const fs::path data = root / TREL_DATA_FOLDER;
        fs::copy(TREL_SCENE_DIR, data, fs::copy_options::recursive);
        fs::copy(executable.parent_path() / TREL_DATA_FOLDER / "Shaders", data / "Shaders",
                 fs::copy_options::recursive);
        fs::create_directories(data / "Levels");
        std::ofstream(data / "Levels" / "SplashScreens.level.json")
            << R"({"spaces": [{"name": "main", "camera": {"size": 33.75}, "entities": [)"
            << R"({"name": "Swarm", "components": [{"name": "Swarm", "properties": {"count": )"
            << count << R"(, "moving": )" << (moving ? "true" : "false") << "}}]}]}]}\n";
    }
    ~SceneFolder() {
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
    SceneFolder(const SceneFolder&) = delete;
    SceneFolder& operator=(const SceneFolder&) = delete;

    fs::path root;
    fs::path game;
};

// The mean frame time the scene printed; empty when the game failed.
std::optional<double> RunScene(int64_t count, bool moving, std::string& why) {
    SceneFolder folder(count, moving);
    if (folder.root.empty()) {
        why = "no temporary folder";
        return std::nullopt;
    }
    VirtualScreen screen(folder.root);
    if (screen.Display().empty()) {
        why = "Xvfb did not start";
        return std::nullopt;
    }
    ChildProcess game({folder.game.string()}, UnattendedGameEnvironment(screen.Display()),
                      folder.root / "game.out", folder.root / "game.err");
    const std::optional<int> exitCode = game.WaitForExit(std::chrono::minutes(10));
    const std::string output = ReadFile(folder.root / "game.out");
    const std::string marker = "ms per frame: ";
    const size_t at = output.find(marker);
    if (!exitCode || *exitCode != 0 || at == std::string::npos) {
        why =
            "the scene did not finish; it printed:\n" + output + ReadFile(folder.root / "game.err");
        return std::nullopt;
    }
    return std::stod(output.substr(at + marker.size()));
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
