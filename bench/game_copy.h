#pragma once

// The built game copied into a folder of its own, beside a data folder the
// benchmark fills, and run as a player runs it on an X server of its own
// (Xvfb, 1920x1080, so Mesa's software renderer draws). TREL_BENCH_GAME may
// name another build's game executable (with its data folder beside it) to
// compare builds back to back on the same machine.
#include "../tests/child_process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Trel::bench {

class GameCopy {
  public:
    GameCopy() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "trel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        root = pattern;
        const char* other = std::getenv("TREL_BENCH_GAME");
        executable = other && *other ? other : TREL_GAME_PATH;
        game = root / executable.filename();
        std::error_code linked;
        fs::create_hard_link(executable, game, linked);
        if (linked)
            fs::copy_file(executable, game);
        data = root / TREL_DATA_FOLDER;
    }
    ~GameCopy() {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    GameCopy(const GameCopy&) = delete;
    GameCopy& operator=(const GameCopy&) = delete;

    // The data folder beside the game that is run.
    std::filesystem::path GameData() const { return executable.parent_path() / TREL_DATA_FOLDER; }

    // Runs the game until it exits, with these variables added to the
    // environment; what it printed, or empty (with the reason in `why`) when
    // it did not end well. `launched` is set to when the game was started,
    // its X server already up.
    std::optional<std::string> Run(const std::vector<std::string>& variables, std::string& why) {
        if (root.empty()) {
            why = "no temporary folder";
            return std::nullopt;
        }
        testing::VirtualScreen screen(root);
        if (screen.Display().empty()) {
            why = screen.Failure();
            return std::nullopt;
        }
        launched = std::chrono::system_clock::now();
        testing::ChildProcess run({game.string()},
                                  testing::UnattendedGameEnvironment(screen.Display(), variables),
                                  root / "game.out", root / "game.err");
        const std::optional<int> exitCode = run.WaitForExit(std::chrono::minutes(10));
        const std::string output = testing::ReadFile(root / "game.out");
        if (!exitCode || *exitCode != 0) {
            why = "the game did not end well; it printed:\n" + output +
                  testing::ReadFile(root / "game.err");
            return std::nullopt;
        }
        return output;
    }

    std::filesystem::path root;
    std::filesystem::path executable;
    std::filesystem::path game;
    std::filesystem::path data;
    std::chrono::system_clock::time_point launched;
};

} // namespace Trel::bench
