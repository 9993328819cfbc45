/*
 * Checks how Game::LoadContentFolder and Game::LoadContent walk a data folder: which files reach a
 * loader, under what name and in what order, which are skipped with a "Skipped" line, how many
 * loading frames are drawn, and how textures load on worker threads. WalkHarness builds the game
 * over a temporary data folder with recording graphics and a queued "Loading..." text. Walk runs
 * one folder with the console captured, and LoaderCalls records each call. The last tests drive
 * the loading text directly and run a whole game over stray files.
 */
#include "audio/sound_manager.h"
#include "content/json_file.h"
#include "core/console_log.h"
#include "data_folder.h"
#include "game_fixture.h"
#include "platform/affinity.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Trel {
namespace {

using testing::AllowedProcessors;
using testing::Count;
using testing::TempDataFolder;
using testing::TestGame;

// What a loader was handed, from any thread.
struct LoaderCalls {
    // The lambda captures this, so the LoaderCalls must outlive every call to it. The lock is
    // needed because texture loaders are called from worker threads.
    ContentLoader Loader() {
        return [this](const std::string& name, const std::string& path, void*) {
            std::lock_guard lock(mutex);
            calls.emplace_back(name, path);
        };
    }
    // Copies the names under the lock, so a caller never reads calls while a loader thread is
    // still appending.
    std::vector<std::string> Names() {
        std::lock_guard lock(mutex);
        std::vector<std::string> names;
        for (const auto& call : calls)
            names.push_back(call.first);
        return names;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> calls;
};

// A game between runs, its data folder in a temporary directory and the
// loading text queued, as during the start-up pass.
struct WalkHarness {
    // Members are built in declaration order (data, t, game), so t.game exists before the
    // reference binds to it.
    WalkHarness() : game(*t.game) {
        game.exeFolder = data.exeFolder.string();
        game.dataFolder = "/Data/";
        // Loading frames drawn by the walk are counted in t.graphics->loadingDraws, which the
        // tests compare against the number of files handed on.
        game.graphics = std::make_unique<testing::RecordingGraphics>(t.graphics);
        game.sound = std::make_unique<SoundManager>();
        // The loading text in render buffer 0 is what UpdateLoadingScreen advances.
        // LoadingTextAdvancesWithEachFrame reaches it through texts.front().
        TextDrawRequest loading;
        loading.text = "Loading...";
        (*game.renderBuffers)[0].texts.push_back(loading);
    }

    // The console's text during the walk.
    std::string Walk(const std::string& folder, const ContentLoader& loader,
                     const std::string& kind) {
        return Capture([&] { game.LoadContentFolder(nullptr, folder, loader, kind); });
    }

    // The console prints to stdout only while consoleEnabled is on. It is switched on just for the
    // step, so gtest's captured stdout holds only the walk's lines, and switched off again so
    // later tests stay quiet.
    template <typename Step> static std::string Capture(Step step) {
        consoleEnabled = true;
        ::testing::internal::CaptureStdout();
        step();
        consoleEnabled = false;
        return ::testing::internal::GetCapturedStdout();
    }

    TempDataFolder data;
    TestGame t;
    Game& game;
};

// As the table expects, a kind's first ".kind" is cut wherever it falls, then ".json" is dropped.
// For example, "a.anim.b.anim.json" becomes "a.b.anim" and "x.animal.json" becomes "xal". With no
// kind only the last extension goes ("sky.tar.gz" becomes "sky.tar"). Dot files are skipped
// silently, "Thumbs.*" silently only when there is no kind, and "thumbs.db" is kept because the
// match is case-sensitive.
TEST(ContentWalk, NamesFilesByTheirKindWord) {
    struct Case {
        const char* folder;
        const char* kind;
        const char* file;
        const char* name; // null: not handed on
        bool warned;
    };
    const Case cases[] = {
        {"Animations", "anim", "hero.anim.json", "hero", false},
        {"Animations", "anim", "a.anim.b.anim.json", "a.b.anim", false},
        {"Animations", "anim", "x.animal.json", "xal", false},
        {"Materials", "material", "Rubber.material.json", "Rubber", false},
        {"Animations", "anim", "hero.json", nullptr, true},
        {"Animations", "anim", "README", nullptr, true},
        {"Levels", "level", "Forest.level", nullptr, true},
        // The kind word is cut before the thumbnail-cache test.
        {"Animations", "anim", "Thumbs.db", nullptr, true},
        {"Animations", "anim", ".hero.anim.json", nullptr, false},
        {"Textures", "", "hero.png", "hero", false},
        {"Textures", "", "sky.tar.gz", "sky.tar", false},
        {"Textures", "", "README", "README", false},
        {"Textures", "", "Thumbs.db", nullptr, false},
        {"Images", "", "Thumbs.json", nullptr, false},
        {"Textures", "", "thumbs.db", "thumbs", false},
        {"Textures", "", "back\\slash.png", "back/slash", false},
        {"Textures", "", ".gitkeep", nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.folder) + "/" + c.file;
        // A fresh harness per case, so the folder holds exactly this one file and the loading-draw
        // count belongs to it alone.
        WalkHarness h;
        h.data.AddFile(where, "{}");
        LoaderCalls calls;
        const std::string out = h.Walk(c.folder, calls.Loader(), c.kind);
        const std::vector<std::string> expected =
            c.name ? std::vector<std::string>{c.name} : std::vector<std::string>{};
        EXPECT_EQ(calls.Names(), expected) << where;
        if (c.name) {
            // The loader is given the full path under exeFolder/Data, with the file name as
            // written, while the name has its backslash turned into a slash.
            EXPECT_EQ(calls.calls[0].second, (h.data.exeFolder / "Data" / where).string());
        }
        // A loading frame follows each file handed on, and only those.
        EXPECT_EQ(h.t.graphics->loadingDraws, c.name ? 1 : 0) << where;
        // Exactly one "Loading <folder>" line per walk, whether or not the file was handed on.
        EXPECT_EQ(Count(out, "Loading " + std::string(c.folder)), 1) << where;
        EXPECT_EQ(Count(out, "Skipped " + where), c.warned ? 1 : 0) << where << "\n" << out;
    }
}

// The expected order "a", "a", "B", "b", "C" compares names ignoring case and puts "B" before "b".
// The subfolder's file and the folder named "folder.png" are never handed on, so there are five
// calls and five loading frames.
TEST(ContentWalk, ListsPlainFilesInTheSameOrderEverywhere) {
    WalkHarness h;
    for (const char* file : {"C.png", "b.png", "a.png", "B.png", "a.dds", "sub/inner.png"})
        h.data.AddFile(std::string("Images/") + file);
    h.data.AddFolder("Images/folder.png");
    LoaderCalls calls;
    h.Walk("Images", calls.Loader(), "");
    EXPECT_EQ(calls.Names(), (std::vector<std::string>{"a", "a", "B", "b", "C"}));
    // The two "a" files are ordered by their full names, so "a.dds" comes before "a.png".
    EXPECT_EQ(std::filesystem::path(calls.calls[0].second).filename(), "a.dds");
    EXPECT_EQ(h.t.graphics->loadingDraws, 5);
}

// A folder found only under another case is reported once and nothing in it loads. When the
// correctly spelled folder exists too, the other one draws no warning. With neither, the walk
// stays silent.
TEST(ContentWalk, WarnsOnceOfAFolderSpelledInAnotherCase) {
    struct Case {
        std::vector<const char*> folders;
        bool warned;
        size_t loaded;
    };
    const Case cases[] = {
        {{"levels"}, true, 0},
        {{"Levels", "levels"}, false, 1},
        {{}, false, 0},
    };
    for (const Case& c : cases) {
        WalkHarness h;
        for (const char* folder : c.folders)
            h.data.AddFile(std::string(folder) + "/Forest.level.json");
        LoaderCalls calls;
        const std::string out = h.Walk("Levels", calls.Loader(), "level");
        EXPECT_EQ(Count(out, "Skipped folder levels"), c.warned ? 1 : 0) << out;
        EXPECT_EQ(calls.calls.size(), c.loaded);
    }
}

// jsoncpp's asFloat throws on the string "heavy". The walk must report that file with the
// exception's text and go on to "good", which sorts after "bad". Both files were handed on, so
// both get a loading frame.
TEST(ContentWalk, LoaderErrorsSkipOnlyTheirFile) {
    for (const char* folder : {"Textures", "Materials"}) {
        WalkHarness h;
        // Textures has no kind word, so ".json" is only an extension there, while Materials needs
        // ".material.json".
        const std::string kind = folder == std::string("Materials") ? "material" : "";
        const std::string extension = kind.empty() ? ".json" : ".material.json";
        h.data.AddFile(std::string(folder) + "/bad" + extension, R"({"density": "heavy"})");
        h.data.AddFile(std::string(folder) + "/good" + extension, R"({"density": 2})");
        LoaderCalls calls;
        const ContentLoader record = calls.Loader();
        const ContentLoader loader = [&](const std::string& name, const std::string& path,
                                         void* data) {
            Json::Value root;
            ReadJsonFile(path, root);
            root["density"].asFloat();
            record(name, path, data);
        };
        const std::string out = h.Walk(folder, loader, kind);
        EXPECT_EQ(calls.Names(), std::vector<std::string>{"good"}) << folder;
        EXPECT_EQ(Count(out, std::string("Skipped ") + folder + "/bad" + extension), 1) << out;
        EXPECT_EQ(Count(out, "not convertible to float"), 1) << out;
        EXPECT_EQ(h.t.graphics->loadingDraws, 2);
    }
}

// Twelve textures must load five at a time off the main thread: batches t100 to t104, t105 to
// t109, then t110 and t111. Each batch starts only after the previous one finishes, and all
// textures finish before the material loads. Thirteen loading frames are drawn, one per texture
// plus one for the material.
TEST(ContentWalk, TexturesLoadInBatchesOfFiveBeforeMaterials) {
    WalkHarness h;
    constexpr int textures = 12;
    for (int i = 0; i < textures; ++i)
        h.data.AddFile("Textures/t" + std::to_string(100 + i) + ".png");
    h.data.AddFile("Materials/Stone.material.json", "{}");

    // Measured on a thread started from an unpinned spawner, this is the processor set a worker
    // should get when it does not inherit the main thread's pin.
    int freeProcessors = 0;
    platform::SpawnUnpinned(
        [&] { std::thread([&] { freeProcessors = AllowedProcessors(); }).join(); });

    std::mutex mutex;
    std::condition_variable changed;
    int alive = 0;
    int mostAlive = 0;
    int finished = 0;
    int startedInBatch[3] = {};
    std::vector<std::string> faults;
    const auto mainThread = std::this_thread::get_id();
    h.game.startUpLoaders.textures = [&](const std::string& name, const std::string&, void*) {
        // For example, "t107" gives index 7, batch 1 and size min(5, 12 - 5) = 5, while "t111"
        // gives index 11, batch 2 and size min(5, 2) = 2.
        const int index = std::stoi(name.substr(1)) - 100;
        const int batch = index / 5;
        const int batchSize = std::min(5, textures - 5 * batch);
        std::unique_lock lock(mutex);
        // A loader in batch b may start only once 5 * b loaders have finished; t105, for instance,
        // needs five.
        if (finished < 5 * batch)
            faults.push_back(name + " started before the batch before it ended");
        if (std::this_thread::get_id() == mainThread)
            faults.push_back(name + " ran on the main thread");
        if (AllowedProcessors() != freeProcessors)
            faults.push_back(name + " inherited the main thread's processor pin");
        // mostAlive ends at 5 only if five loaders overlapped and never more.
        ++alive;
        mostAlive = std::max(mostAlive, alive);
        ++startedInBatch[batch];
        // Wakes the loaders of this batch that are waiting for their last member to start.
        changed.notify_all();
        // A whole batch is alive at once: each waits for the others.
        if (!changed.wait_for(lock, std::chrono::seconds(10),
                              [&] { return startedInBatch[batch] == batchSize; }))
            faults.push_back(name + " never saw its whole batch alive");
        // Linger, so that a next batch started without joining this one shows.
        lock.unlock();
        // Sleeps with the lock released, so the batch's other loaders can finish while this one
        // lingers.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lock.lock();
        --alive;
        ++finished;
    };
    // -1 shows that the materials loader never ran.
    int finishedBeforeMaterials = -1;
    h.game.startUpLoaders.materials = [&](const std::string&, const std::string&, void*) {
        std::lock_guard lock(mutex);
        finishedBeforeMaterials = finished;
    };
    // LoadContent runs the whole start-up pass: textures first, then materials.
    h.Capture([&] { h.game.LoadContent(); });
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(mostAlive, 5);
    EXPECT_EQ(finishedBeforeMaterials, textures);
    EXPECT_EQ(h.t.graphics->loadingDraws, textures + 1);
}

// Each update adds one dot up to three, then wraps back to "Loading". Any other text is reset to
// "Loading". The packed colour shows blue 128 as the 0x80 byte, with green 0 as the 00 byte beside
// it.
TEST(ContentWalk, LoadingTextAdvancesWithEachFrame) {
    const std::pair<const char*, const char*> steps[] = {
        {"Loading...", "Loading"},   {"Loading", "Loading."}, {"Loading.", "Loading.."},
        {"Loading..", "Loading..."}, {"Wait", "Loading"},
    };
    WalkHarness h;
    h.game.loadingGreen = 0;
    h.game.loadingBlue = 128;
    TextDrawRequest& loading = (*h.game.renderBuffers)[0].texts.front();
    for (const auto& [before, after] : steps) {
        loading.text = before;
        h.game.UpdateLoadingScreen();
        EXPECT_EQ(loading.text, after);
        EXPECT_EQ(loading.color, 0xFF8000FFu);
    }
    // One loading frame per update. Once the buffer has no text left, an update draws nothing.
    EXPECT_EQ(h.t.graphics->loadingDraws, 5);
    (*h.game.renderBuffers)[0].texts.clear();
    h.game.UpdateLoadingScreen();
    EXPECT_EQ(h.t.graphics->loadingDraws, 5);
}

// A full Run over a stray file and a material whose density is an array, which makes asFloat
// throw. Both are reported and skipped, "Run" still loads, and the game quits after its first
// frame.
TEST(ContentWalk, StrayFilesAndBadValuesLeaveTheGameRunning) {
    TempDataFolder data;
    data.AddFile("Animations/hero.json", "{}");
    data.AddFile("Animations/Run.anim.json", "{}");
    data.AddFile("Materials/Rubber.material.json", R"({"density": [1]})");
    TestGame t(/*release=*/false, data.exeFolder.string());
    LoaderCalls animations;
    t.game->startUpLoaders.animations = animations.Loader();
    t.game->startUpLoaders.materials = [](const std::string&, const std::string& path, void*) {
        Json::Value root;
        ReadJsonFile(path, root);
        root["density"].asFloat();
    };
    // Quitting from the first frame's callback ends Run after exactly one frame, which the final
    // check counts.
    t.graphics->afterFrame = [&](int) { t.game->Quit(); };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Switched off after the run so that later tests do not print console lines.
    consoleEnabled = false;
    EXPECT_EQ(animations.Names(), std::vector<std::string>{"Run"});
    EXPECT_EQ(Count(out, "Skipped Animations/hero.json"), 1) << out;
    EXPECT_EQ(Count(out, "Skipped Materials/Rubber.material.json"), 1) << out;
    EXPECT_EQ(t.graphics->framesDrawnFrom.size(), 1u);
}

} // namespace
} // namespace Trel
