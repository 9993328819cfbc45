/*
 * Runs each loader in Loaders(), and a few platform paths, on file-system paths they cannot use as
 * written. These are names too long, paths too long, names not in UTF-8, a folder where a file is
 * expected or the reverse, and files without read permission. Each Loader bundles where its files
 * go, how to write a good one, how to invoke the load and tell whether it worked, and the single
 * report its failure must produce. LoadEach crosses every loader with the requested kinds,
 * prepares the path and runs the load with exceptions caught. It then checks that only the
 * non-UTF-8 name loads and that every other case fails with exactly its one report, or with
 * silence. A separate test runs a whole game whose sound bank names an overlong file.
 */
#include "content/content_names.h"
#include "core/game_resources.h"
#include "device_fixture.h"
#include "graphics/graphics_device.h"
#include "graphics/window.h"
#include "level_fixture.h"
#include "platform/null/null_window.h"
#include "platform/program_cache.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace Trel {
namespace {

namespace fs = std::filesystem;

using testing::Count;
using testing::LevelFiles;
using testing::RecordingGraphics;
using testing::RunScript;

// The ways a path from the data folder, a data file or the environment can
// be one the file system refuses or a loader does not expect.
enum class Kind { LongName, LongPath, NotUtf8, OtherKind, NoPermission };

// Indexed by the enum's value, so the names must stay in the order of Kind.
const char* NameOf(Kind kind) {
    static const char* const names[] = {
        "a name of 300 bytes", "a path of 5000 bytes", "a name that is not UTF-8",
        "a folder for a file, or a file for a folder", "no permission"};
    return names[static_cast<int>(kind)];
}

// One loader: where its files lie, how a good one is made, how it is read,
// and what it says when it cannot read one (empty: nothing at all).
struct Loader {
    // Label printed in failure messages together with the kind's name.
    const char* what;
    // Folder under which PathOf builds each test path.
    fs::path base;
    // Appended to the file name; empty for the loaders that read folders.
    std::string extension;
    bool folder; // the loader reads a folder, not a file
    // Run by the folder walk, which reports what the loader throws as the
    // file's skipping.
    bool walked;
    // Writes a good file or folder at the path. LoadEach calls it only for NotUtf8 and
    // NoPermission, the kinds where something must exist.
    std::function<void(const fs::path&)> make;
    // Whether it loaded; what it reported besides the console goes to said.
    std::function<bool(const fs::path&, std::string& said)> load;
    // Returns the text the failure must contain exactly once; an empty result means the loader
    // must say nothing.
    std::function<std::string(const fs::path&, Kind)> report;
};

fs::path PathOf(const Loader& loader, Kind kind) {
    switch (kind) {
    case Kind::LongName:
        // 300 bytes of name before the extension, over the 255-byte limit on a single name in
        // common Linux file systems.
        return loader.base / (std::string(300, 'n') + loader.extension);
    case Kind::LongPath: {
        // 450 parts of 11 bytes make 4950 bytes, past Linux's 4096-byte PATH_MAX, while no single
        // name is too long.
        std::string deep;
        for (int i = 0; i < 450; ++i)
            deep += "d123456789/";
        return loader.base / (deep + "x" + loader.extension);
    }
    case Kind::NotUtf8:
        // Two bytes that are not valid UTF-8, placed before the extension.
        return loader.base / ("\xff\xfe" + loader.extension);
    default:
        // OtherKind and NoPermission share a plain name and differ only in what LoadEach puts
        // there.
        return loader.base / ("plain" + loader.extension);
    }
}

// Each loader, with the game it files into, a device on a window without a
// screen, and a silent sound system.
struct BadPaths : LevelFiles {
    void SetUp() override {
        LevelFiles::SetUp();
        // A 64 by 32 window without a screen gives the device something to initialize on. The real
        // GraphicsDevice is placed inside the RecordingGraphics that wraps the fixture's graphics.
        auto owned = std::make_unique<platform::NullWindow>(64, 32);
        window = std::make_unique<Window>(std::move(owned));
        t.game->graphics = std::make_unique<RecordingGraphics>(t.graphics);
        t.game->graphics->device = std::make_unique<GraphicsDevice>();
        ASSERT_TRUE(device().Initialize(*window));
        data.AddFolder("Shaders");
        t.game->sound = std::make_unique<SoundManager>();
        ASSERT_TRUE(t.game->sound->Initialize());
    }
    void TearDown() override {
        // Loaded content is released while graphics still exists; only then is graphics reset,
        // before the base teardown.
        t.game->ReleaseLoadedContent();
        t.game->graphics.reset();
        LevelFiles::TearDown();
    }

    Game& game() { return *t.game; }
    GameResources& resources() { return *t.game->resources; }
    GraphicsDevice& device() { return *t.game->graphics->device; }
    // Folder the loaders read from; every loader base except data folder and program cache lies
    // inside it.
    fs::path Data() const { return data.exeFolder / "Data"; }

    // Creates missing parent folders first, so a path inside a new folder can be written. Binary
    // mode writes the bytes unchanged.
    static void Write(const std::string& text, const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Binds the text into a make step that writes it to whatever path LoadEach picks.
    static std::function<void(const fs::path&)> Holding(const std::string& text) {
        return [text](const fs::path& path) { Write(text, path); };
    }
    static std::string Silent(const fs::path&, Kind) { return {}; }
    // Report used by loaders whose message quotes the full path.
    static std::string Quoted(const fs::path& path, Kind) { return "\"" + path.string() + "\""; }

    std::vector<Loader> Loaders() {
        // The explicit length of 35 keeps the zero bytes inside the literal, which would otherwise
        // end the string early.
        const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff"
                              "\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3b",
                              35);
        const fs::path banks = Data() / "SoundBanks";
        return {
            {"texture", Data() / "Textures", ".gif", false, true, Holding(gif),
             [this](const fs::path& path, std::string&) {
                 game().LoadTexture("Pic", path.string(), nullptr);
                 const auto found = resources().textures.find("Pic");
                 // An entry holding a default GraphicsHandle means no texture was made, so it does
                 // not count as loaded.
                 const bool made =
                     found != resources().textures.end() && found->second != GraphicsHandle{};
                 // Textures are released after the check so the next case starts without Pic.
                 game().ReleaseUnkeptTextures();
                 game().ReleaseLoadedTextures();
                 return made;
             },
             [](const fs::path& path, Kind) { return "FAILED TO LOAD TEXTURE: " + path.string(); }},
            {"material", Data() / "Materials", ".material.json", false, true,
             Holding(R"({"density": 2})"),
             [this](const fs::path& path, std::string&) {
                 game().LoadMaterial("Rock", path.string(), nullptr);
                 // Erasing both checks for the entry and clears it, so one case's material cannot
                 // make the next look loaded.
                 return resources().materials.erase("Rock") == 1;
             },
             Quoted},
            {"image sheet", Data() / "Images", ".json", false, true,
             Holding(R"({"images": [{"name": "pic", "texture": "Pic", "pixelsPerUnit": 1}]})"),
             [this](const fs::path& path, std::string&) {
                 game().LoadImageSheet("Sheet", path.string(), nullptr);
                 // The sheet files its images under their own names, so the check looks for pic,
                 // not Sheet.
                 return resources().images.erase("pic") == 1;
             },
             Quoted},
            {"animation", Data() / "Animations", ".anim.json", false, true,
             Holding(R"({"name": "walk", "frames": []})"),
             [this](const fs::path& path, std::string&) {
                 game().LoadAnimation("Walk", path.string(), nullptr);
                 // As with the sheet, the animation is filed under its "name" member, walk.
                 return resources().animations.erase("walk") == 1;
             },
             Quoted},
            {"library", Data() / "Libraries", ".lib.js", false, true,
             Holding("globalThis.libraryRan = 1;"),
             [this](const fs::path& path, std::string&) {
                 game().LoadLibraryScript("Tools", path.string(), nullptr);
                 // The library's script sets a global, and its presence as a number shows the
                 // script ran. Deleting it resets the state for the next case.
                 const bool ran = RunScript(isolate, "typeof libraryRan") == "number";
                 RunScript(isolate, "delete globalThis.libraryRan");
                 return ran;
             },
             Silent},
            {"component", Data() / "Components", ".js", false, true,
             Holding("globalThis.Walker = {Create: function (id) { return {}; }};"),
             [this](const fs::path& path, std::string&) {
                 game().LoadComponentScript("Walker", path.string(), nullptr);
                 return game().componentTypes.erase("Walker") == 1;
             },
             Silent},
            {"archetype", Data() / "Archetypes", ".archetype.json", false, true,
             Holding(R"({"name": "Crate"})"),
             [this](const fs::path& path, std::string&) {
                 game().LoadArchetype("Crate", path.string(), nullptr);
                 return game().archetypes.erase("Crate") == 1;
             },
             Quoted},
            {"level", Data() / "Levels", ".level.json", false, true,
             Holding(R"({"spaces": [{"name": "meadow", "entities": []}]})"),
             [this](const fs::path& path, std::string&) {
                 bool found = false;
                 // The test never reads found. Success is judged by the meadow space the level
                 // builds, which ClearWorld then removes.
                 game().LoadLevelFile("Meadow", path.string(), "Meadow", found);
                 const bool built = game().FindSpaceByName("meadow") != nullptr;
                 ClearWorld();
                 return built;
             },
             [](const fs::path&, Kind) { return std::string("Critical error loading Level"); }},
            {"sound bank", banks, ".bank", false, false, Holding(R"({"events": []})"),
             [this, banks](const fs::path& path, std::string&) {
                 SoundManager& sound = *game().sound;
                 // The bank loader takes a name relative to SoundBanks, so the path is made
                 // relative first.
                 sound.LoadBank(path.lexically_relative(banks).string());
                 const bool loaded = sound.banks.size() == 1;
                 for (const auto& [name, bank] : sound.banks)
                     sound.studioSystem->UnloadBank(bank);
                 sound.banks.clear();
                 return loaded;
             },
             [banks](const fs::path& path, Kind kind) {
                 // A bank that is not a file is one that is not there.
                 return kind == Kind::OtherKind
                            ? std::string()
                            : "Skipped SoundBanks/" + path.lexically_relative(banks).string();
             }},
            // The bank names the file: whatever the name, the bank is refused
            // with it and nothing else goes.
            {"sound bank's audio file", banks, ".wav", false, false,
             [](const fs::path& path) { testing::WriteTone(path, 0.01); },
             [banks](const fs::path& path, std::string& said) {
                 // Writes a bank whose one event names the test path relative to the bank folder.
                 // The bank is then loaded through a separate sound system with silent output, and
                 // the failure text goes into said.
                 Write(R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": ")" +
                           path.lexically_relative(banks).string() + "\"}]}",
                       banks / "Events.bank");
                 platform::SoundSystem system(platform::CreateSilentOutput());
                 return system.LoadBankFile((banks / "Events.bank").string(), &said) != nullptr;
             },
             [banks](const fs::path& path, Kind) {
                 return "plays \"" + path.lexically_relative(banks).string() +
                        "\", which cannot be";
             }},
            {"shader", Data() / "Shaders", ".hlsl", false, false,
             Holding(testing::tintedQuadPixelShader),
             [this](const fs::path& path, std::string&) {
                 GraphicsHandle handle;
                 // Returns the device's own success flag for compiling the pixel shader at this
                 // path with entry point PShader.
                 return device().CreatePixelShader(handle, path.string(), "PShader");
             },
             [](const fs::path&, Kind) {
                 return std::string("FAILED TO COMPILE PIXEL SHADER :: CHECK PSOUT.log");
             }},
            {"content folder", Data(), "", true, false,
             [](const fs::path& path) { Write("{}", path / "Rock.material.json"); },
             [this](const fs::path& path, std::string&) {
                 // Loads the folder's files as materials through the callback; Rock counts as
                 // loaded only if the folder held Rock.material.json.
                 game().LoadContentFolder(
                     nullptr, path.lexically_relative(Data()).string(),
                     [this](const std::string& name, const std::string& file, void* data) {
                         game().LoadMaterial(name, file, data);
                     },
                     "material");
                 return resources().materials.erase("Rock") == 1;
             },
             [this](const fs::path& path, Kind) {
                 return "Skipped folder " + path.lexically_relative(Data()).string();
             }},
            {"data folder", data.exeFolder / "elsewhere", "", true, false,
             [](const fs::path& path) { fs::create_directories(path / "Shaders"); },
             [](const fs::path& path, std::string& said) {
                 // An empty problem text means the folder is accepted, so that is what counts as
                 // loaded.
                 said += DataFolderProblem(path.string());
                 return said.empty();
             },
             [](const fs::path& path, Kind kind) {
                 // More than "not there" when the system said more.
                 return path.string() + (kind == Kind::OtherKind ? ""
                                         : kind == Kind::NoPermission
                                             ? " has no Shaders folder, so nothing but "
                                               "text can be drawn: Permission denied"
                                             : ": File name too long");
             }},
            // A cache that cannot be kept costs a compile at the next start,
            // never the start itself.
            {"program cache", data.exeFolder / "cache", "", true, false,
             [](const fs::path& path) { fs::create_directories(path); },
             [](const fs::path& path, std::string&) {
                 // The cache is pointed at the test path through XDG_CACHE_HOME for one write and
                 // one read, after which the variable is set back to the text it held.
                 const char* was = std::getenv("XDG_CACHE_HOME");
                 const std::string previous = was ? was : "";
                 setenv("XDG_CACHE_HOME", path.c_str(), 1);
                 platform::WriteCachedProgram("key", {{1, 2, 3}, {}});
                 // Loaded means the entry just written can be read back.
                 const bool kept = platform::ReadCachedProgram("key").has_value();
                 setenv("XDG_CACHE_HOME", previous.c_str(), 1);
                 return kept;
             },
             Silent},
        };
    }

    // Each loader on a path of each kind: only a good file under a name that
    // is not UTF-8 loads, and no loader throws or says more than its one
    // report naming what it could not read.
    void LoadEach(const std::vector<Kind>& kinds) {
        // Loaders() is built afresh for each LoadEach call, with each entry bound to this fixture.
        for (const Loader& loader : Loaders()) {
            for (const Kind kind : kinds) {
                const fs::path path = PathOf(loader, kind);
                const std::string where = std::string(loader.what) + ", " + NameOf(kind);
                // There, so that the system looks at the name itself.
                fs::create_directories(loader.base);
                // Only these two kinds need a real file; the long kinds are refused before
                // anything could be written.
                if (kind == Kind::NotUtf8 || kind == Kind::NoPermission)
                    loader.make(path);
                // OtherKind puts a file where a folder loader expects a folder, and a folder where
                // a file loader expects a file.
                if (kind == Kind::OtherKind && loader.folder)
                    Write("", path);
                else if (kind == Kind::OtherKind)
                    fs::create_directories(path);
                // NoPermission removes every permission bit from the good file or folder just
                // made.
                if (kind == Kind::NoPermission)
                    fs::permissions(path, fs::perms::none);
                // Output from earlier cases is cleared so that only this load's reports are
                // counted.
                out.clear();
                std::string said;
                bool loaded = false;
                try {
                    loaded = loader.load(path, said);
                } catch (const std::exception& error) {
                    // For walked loaders a thrown message counts as their report; any other loader
                    // must not throw at all.
                    if (loader.walked)
                        said += error.what();
                    else
                        ADD_FAILURE() << where << " threw " << error.what();
                }
                // Console output is appended to said, so the report may appear in either.
                said += out;
                std::error_code ignored;
                // Permissions are restored whatever happened, so the test's files can be cleaned
                // up. The error is ignored because for most kinds nothing exists at the path.
                fs::permissions(path, fs::perms::owner_all, ignored);
                // A non-UTF-8 name must load, and nothing else is checked for it.
                if (kind == Kind::NotUtf8) {
                    EXPECT_TRUE(loaded) << where << "\n" << said;
                    continue;
                }
                EXPECT_FALSE(loaded) << where;
                const std::string report = loader.report(path, kind);
                if (report.empty())
                    EXPECT_EQ(said, "") << where;
                else
                    EXPECT_EQ(Count(said, report), 1) << where << "\n" << said;
            }
        }
    }

    std::unique_ptr<Window> window;
};

TEST_F(BadPaths, EveryLoaderReportsOrSkipsAPathTheFileSystemRefusesAndReadsAnyName) {
    LoadEach({Kind::LongName, Kind::LongPath, Kind::NotUtf8, Kind::OtherKind});
}

TEST_F(BadPaths, EveryLoaderReportsOrSkipsAFileItMayNotRead) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its mode; a folder in a file's place (the "
                        "test before) stands in for a file that cannot be read";
    LoadEach({Kind::NoPermission});
}

// The bank of the issue: an event naming a file longer than a name may be
// stopped the shipped game at start. The bank is skipped with its reason and
// the game runs.
TEST(BadBank, AnEventNamingAFileTooLongForANameSkipsItsBankAndTheGameRuns) {
    testing::SoundBankFolder folder({{"Coin", "coin.wav"}});
    // 256 bytes plus .wav, over the 255-byte limit on a single name.
    const std::string name(256, 'c');
    folder.data.AddFile(
        "SoundBanks/Master Bank.bank",
        R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": ")" + name +
            ".wav\"}]}");
    testing::TestGame t(/*release=*/false, folder.data.exeFolder.string());
    // The game quits after the first frame, so Run returns once startup and one frame have gone
    // through.
    t.graphics->afterFrame = [&](int) { t.game->Quit(); };
    ::testing::internal::CaptureStdout();
    // Finished shows the game started and ran despite the bad bank.
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    const std::string out = ::testing::internal::GetCapturedStdout();
    consoleEnabled = false;
    EXPECT_EQ(Count(out, "Skipped SoundBanks/Master Bank.bank"), 1) << out;
    // The file system's reason follows the file name in the report.
    EXPECT_EQ(Count(out, "which cannot be read: File name too long"), 1) << out;
}

} // namespace
} // namespace Trel
