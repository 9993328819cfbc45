// The bundled game's start and level changes, timed by a clock component
// (bench/level_change) added to each of its levels: the splash screen asks
// for the meadow, which asks for a copy of itself, and that for another,
// which quits.
//
// BM_LevelChange: from the script's call of LoadLevel to the new level's
// first frame on the screen; the splash screen's change to the meadow is
// the benchmark's time, the meadow's to its copies the counter later_ms
// (their mean). With driver_cache 0 Mesa keeps none of the drawing code it
// builds between processes, as on a machine where the game runs for the
// first time; the game's own program cache is used either way.
//
// BM_StartUp: from the game's launch (its X server already up) to the
// splash screen's first frame on the screen. With caches 0 the game's and
// Mesa's caches of built drawing code start empty, as on a machine's first
// start; with caches 1 they hold what one earlier run of the game left.
#include "game_copy.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The level file with a clock that asks for `next` (none: it quits) as the
// first entity of its first space.
void WriteTimedLevel(const fs::path& from, const fs::path& to, const std::string& next) {
    std::string level = Trel::testing::ReadFile(from);
    const std::string list = "\"entities\": [";
    const size_t at = level.find(list);
    if (at == std::string::npos)
        return;
    const size_t after = at + list.size();
    const bool empty = level.find_first_not_of(" \n\r\t", after) == level.find(']', after);
    level.insert(after, R"({"name": "LevelClock", "components": [{"name": "LevelClock", )"
                        R"("properties": {"next": ")" +
                            next + "\"}}]}" + (empty ? "" : ","));
    std::ofstream(to) << level;
}

// The game's own data with the clock and the timed levels.
void WriteTimedData(const Trel::bench::GameCopy& copy) {
    if (copy.root.empty())
        return;
    fs::copy(copy.GameData(), copy.data, fs::copy_options::recursive);
    fs::copy(TREL_LEVEL_CHANGE_DIR, copy.data,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path levels = copy.data / "Levels";
    const fs::path meadow = copy.GameData() / "Levels" / "Meadow.level.json";
    WriteTimedLevel(copy.GameData() / "Levels" / "SplashScreens.level.json",
                    levels / "SplashScreens.level.json", "Meadow");
    WriteTimedLevel(meadow, levels / "Meadow.level.json", "Meadow2");
    WriteTimedLevel(meadow, levels / "Meadow2.level.json", "Meadow3");
    WriteTimedLevel(meadow, levels / "Meadow3.level.json", "");
}

// What the clock printed in one run: when each level was first on the
// screen (milliseconds since the epoch, as the script's Date.now gives
// them) and each level change's milliseconds.
struct Clocked {
    std::vector<double> shown;
    std::vector<double> changes;
};

// Runs the game on the timed levels with these variables added to its
// environment; empty when it failed or did not show every level.
std::optional<Clocked> RunTimed(Trel::bench::GameCopy& copy,
                                const std::vector<std::string>& variables, std::string& why) {
    const std::optional<std::string> output = copy.Run(variables, why);
    if (!output)
        return std::nullopt;
    Clocked clocked;
    std::istringstream lines(*output);
    std::string line;
    double asked = -1.0;
    const std::string askedAt = "level change asked at ", shownAt = "level shown at ";
    while (std::getline(lines, line)) {
        // Script prints come after the console's prefix.
        const size_t askedFrom = line.find(askedAt), shownFrom = line.find(shownAt);
        if (askedFrom != std::string::npos)
            asked = std::stod(line.substr(askedFrom + askedAt.size()));
        if (shownFrom == std::string::npos)
            continue;
        clocked.shown.push_back(std::stod(line.substr(shownFrom + shownAt.size())));
        if (asked >= 0.0) {
            clocked.changes.push_back(clocked.shown.back() - asked);
            asked = -1.0;
        }
    }
    if (clocked.shown.size() != 4 || clocked.changes.size() != 3) {
        why = "the game did not show every level; it printed:\n" + *output;
        return std::nullopt;
    }
    return clocked;
}

void BM_LevelChange(benchmark::State& state) {
    for (auto _ : state) {
        std::string why;
        Trel::bench::GameCopy copy;
        WriteTimedData(copy);
        std::vector<std::string> variables;
        if (state.range(0) == 0)
            variables.push_back("MESA_SHADER_CACHE_DISABLE=true");
        const std::optional<Clocked> clocked = RunTimed(copy, variables, why);
        if (!clocked) {
            state.SkipWithError(why.c_str());
            return;
        }
        const std::vector<double>& changes = clocked->changes;
        state.SetIterationTime(changes[0] / 1000.0);
        state.counters["first_ms"] = changes[0];
        state.counters["later_ms"] = (changes[1] + changes[2]) / 2.0;
    }
}
BENCHMARK(BM_LevelChange)
    ->ArgName("driver_cache")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        std::string why;
        Trel::bench::GameCopy copy;
        WriteTimedData(copy);
        // Caches of the copy's own, whatever the user's hold. Mesa makes
        // no folder for its cache and goes without one.
        const fs::path cache = copy.root / "cache";
        std::error_code made;
        fs::create_directories(cache / "mesa", made);
        const std::vector<std::string> variables = {"XDG_CACHE_HOME=" + cache.string(),
                                                    "MESA_SHADER_CACHE_DIR=" +
                                                        (cache / "mesa").string(),
                                                    "MESA_SHADER_CACHE_DISABLE=false"};
        std::optional<Clocked> clocked;
        if (state.range(0) == 0 || RunTimed(copy, variables, why))
            clocked = RunTimed(copy, variables, why);
        if (!clocked) {
            state.SkipWithError(why.c_str());
            return;
        }
        const double launched =
            std::chrono::duration<double, std::milli>(copy.launched.time_since_epoch()).count();
        const double firstFrame = clocked->shown[0] - launched;
        state.SetIterationTime(firstFrame / 1000.0);
        state.counters["first_frame_ms"] = firstFrame;
    }
}
BENCHMARK(BM_StartUp)
    ->ArgName("caches")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
