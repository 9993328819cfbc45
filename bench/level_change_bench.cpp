// The bundled game's level changes, from the script's call of LoadLevel to
// the new level's first frame on the screen: the splash screen's change to
// the meadow (the benchmark's time), then the meadow's to two copies of
// itself (the counter later_ms, their mean). A clock component
// (bench/level_change) is added to each level. With driver_cache 0 Mesa
// keeps none of the drawing code it builds between processes, as on a
// machine where the game runs for the first time; the game's own program
// cache is used either way.
#include "game_copy.h"

#include <benchmark/benchmark.h>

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

// Each change's milliseconds, in order; empty when the game failed.
std::optional<std::vector<double>> RunChanges(bool driverCache, std::string& why) {
    Trel::bench::GameCopy copy;
    if (!copy.root.empty()) {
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
    std::vector<std::string> variables;
    if (!driverCache)
        variables.push_back("MESA_SHADER_CACHE_DISABLE=true");
    const std::optional<std::string> output = copy.Run(variables, why);
    if (!output)
        return std::nullopt;
    std::vector<double> changes;
    std::istringstream lines(*output);
    std::string line;
    double asked = -1.0;
    const std::string askedAt = "level change asked at ", shownAt = "level shown at ";
    while (std::getline(lines, line)) {
        // Script prints come after the console's prefix.
        const size_t askedFrom = line.find(askedAt), shownFrom = line.find(shownAt);
        if (askedFrom != std::string::npos)
            asked = std::stod(line.substr(askedFrom + askedAt.size()));
        if (shownFrom != std::string::npos && asked >= 0.0) {
            changes.push_back(std::stod(line.substr(shownFrom + shownAt.size())) - asked);
            asked = -1.0;
        }
    }
    if (changes.size() != 3) {
        why = "the game did not show every level; it printed:\n" + *output;
        return std::nullopt;
    }
    return changes;
}

void BM_LevelChange(benchmark::State& state) {
    for (auto _ : state) {
        std::string why;
        const std::optional<std::vector<double>> changes = RunChanges(state.range(0) != 0, why);
        if (!changes) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime((*changes)[0] / 1000.0);
        state.counters["first_ms"] = (*changes)[0];
        state.counters["later_ms"] = ((*changes)[1] + (*changes)[2]) / 2.0;
    }
}
BENCHMARK(BM_LevelChange)
    ->ArgName("driver_cache")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
