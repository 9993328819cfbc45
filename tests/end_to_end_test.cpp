// The built game, run as a player runs it: its executable beside a data
// folder of the test's own, on an X server of the test's own. What it printed
// is read from its standard output and what it drew from the X server's
// screen, both from outside the game's process.
#include "child_process.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Trel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::EnvironmentWith;
using testing::ReadFile;
using testing::VirtualScreen;

// Generous: the sanitizer build on a busy machine with a software renderer.
constexpr auto gameTimeout = 180s;

// Small, so that each frame's full-screen passes cost the software renderer
// little; the game's window fills the screen whatever its size.
constexpr int screenWidth = 480;
constexpr int screenHeight = 270;

// The layer name that stands for the built game's own data folder.
const std::string bundledGame = "(the bundled game)";

// A fresh folder holding a copy of the executable and, beside it, a data
// folder made of the test's data folders named (or the bundled game's),
// each copied over the ones before it; removed at the end.
class GameFolder {
  public:
    GameFolder(const fs::path& executable, const std::vector<std::string>& dataLayers) {
        std::string pattern = (fs::temp_directory_path() / "trel-e2e-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        root = pattern;
        // /proc/self/exe names the copy, so the game finds the data beside it.
        game = root / executable.filename();
        std::error_code linked;
        fs::create_hard_link(executable, game, linked);
        if (linked)
            fs::copy_file(executable, game);
        const fs::path builtData = executable.parent_path() / TREL_DATA_FOLDER;
        for (const std::string& layer : dataLayers)
            fs::copy(layer == bundledGame ? builtData : fs::path(TREL_TEST_DATA_DIR) / layer,
                     root / TREL_DATA_FOLDER,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The renderer's shaders are the engine's, not the game's: the built
        // game's own copy serves every test folder.
        fs::copy(builtData / "Shaders", root / TREL_DATA_FOLDER / "Shaders",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    ~GameFolder() {
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    fs::path root;
    fs::path game;
};

// The game plays its sound on OpenAL Soft's device without output, or, with
// a recording named, on one that writes what it mixed there as a wave
// stream of mono floats at recordingRate. That device has only 16 voices, so
// that calls that keep voices from new sounds soon leave none.
constexpr int recordingRate = 22050;

// The game's environment with nobody at its screen; with cardAnswer the
// graphics card's question is answered that way instead ("" for no answer:
// the game asks in a box, which the test's X server can draw).
std::vector<std::string> GameEnvironment(const std::string& display, const fs::path& recording = {},
                                         const std::string& cardAnswer = "yes") {
    std::vector<std::string> settings = {"TREL_GRAPHICS_CARD_ANSWER=" + cardAnswer};
    if (!recording.empty()) {
        const fs::path config = recording.parent_path() / "alsoft.conf";
        std::ofstream(config)
            << "[general]\nsources = 16\nchannels = mono\nsample-type = float32\nfrequency = "
            << recordingRate << "\n[wave]\nfile = " << recording.string() << "\n";
        settings.insert(settings.end(), {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config.string()});
    }
    return testing::UnattendedGameEnvironment(display, settings);
}

// What a game's sound device writes to its wave file, read through a named
// pipe as it comes. A file would not do: pausing the device ends the file
// and resuming it writes over the file's start. Through the pipe every
// piece comes in order, and each pause adds only the 8 bytes of the sizes
// the device meant to write into the header, one float pair in the stream.
class SoundTap {
  public:
    explicit SoundTap(const fs::path& path) : path_(path) {
        if (mkfifo(path.c_str(), 0600) == 0)
            fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~SoundTap() {
        if (fd_ >= 0)
            close(fd_);
    }
    SoundTap(const SoundTap&) = delete;
    SoundTap& operator=(const SoundTap&) = delete;

    bool Open() const { return fd_ >= 0; }
    // Takes what the device has written so far.
    void Drain() {
        char buffer[65536];
        ssize_t got = 0;
        while (fd_ >= 0 && (got = read(fd_, buffer, sizeof buffer)) > 0)
            bytes_.append(buffer, static_cast<size_t>(got));
    }
    // The samples after the stream's header; empty without one.
    std::vector<float> Samples() const {
        std::vector<float> samples(SampleCount());
        if (!samples.empty())
            std::memcpy(samples.data(), bytes_.data() + DataStart(),
                        samples.size() * sizeof(float));
        return samples;
    }
    size_t SampleCount() const {
        const size_t start = DataStart();
        return start ? (bytes_.size() - start) / sizeof(float) : 0;
    }

  private:
    // Where the samples start; 0 before the header has come.
    size_t DataStart() const {
        const size_t data = bytes_.find("data");
        if (bytes_.compare(0, 4, "RIFF") != 0 || data == std::string::npos || data > 128 ||
            bytes_.size() < data + 8)
            return 0;
        return data + 8;
    }

    fs::path path_;
    int fd_ = -1;
    std::string bytes_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t CountLines(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = Lines(text);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Each expected line appears, in this order, with any other lines between.
::testing::AssertionResult HasLinesInOrder(const std::string& text,
                                           const std::vector<std::string>& expected) {
    const std::vector<std::string> lines = Lines(text);
    auto from = lines.begin();
    for (const std::string& line : expected) {
        from = std::find(from, lines.end(), line);
        if (from == lines.end())
            return ::testing::AssertionFailure()
                   << "missing, or out of order: \"" << line << "\" in:\n"
                   << text;
        ++from;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << part << "\" in:\n" << text;
}

struct Finished {
    int exitCode = -1;
    std::string output;
    // What the game's sound mixed, when it was recorded.
    std::vector<float> sound;
    int soundRate = 0;
};

// The game as a test's watch sees it while it runs.
class RunningGame {
  public:
    RunningGame(const std::string& display, const fs::path& scratch, ChildProcess& process,
                SoundTap* tap)
        : display_(display), scratch_(scratch), process_(process), tap_(tap) {}

    const std::string& Display() const { return display_; }
    // A folder for the watch's own files.
    const fs::path& Scratch() const { return scratch_; }
    // What it has printed so far. Lines the engine ends itself (the hooks,
    // "UPDATE JOINED") come at once; a script's print may wait for the next.
    std::string Output() const { return ReadFile(scratch_ / "game.out"); }
    // Asks it to end, as closing its window or the session does.
    void Close() { process_.Terminate(); }
    // How many samples of its sound have been recorded so far; 0 when it is
    // not recorded.
    size_t SoundRecorded() {
        if (!tap_)
            return 0;
        tap_->Drain();
        return tap_->SampleCount();
    }

  private:
    std::string display_;
    fs::path scratch_;
    ChildProcess& process_;
    SoundTap* tap_;
};

// Starts the game on the test's own X server with a data folder made of
// dataLayers and waits for it to end; watch(RunningGame&) is called every
// few milliseconds until it returns true or the game ends. With
// recordSound, what its sound mixed comes back too.
template <typename Watch>
Finished RunGame(const fs::path& executable, const std::vector<std::string>& dataLayers,
                 Watch watch, bool recordSound = false) {
    Finished finished;
    GameFolder folder(executable, dataLayers);
    if (folder.root.empty()) {
        ADD_FAILURE() << "no temporary folder";
        return finished;
    }
    VirtualScreen screen(folder.root, screenWidth, screenHeight);
    if (screen.Display().empty()) {
        ADD_FAILURE() << screen.Failure();
        return finished;
    }
    const fs::path recording = recordSound ? folder.root / "sound.wav" : fs::path();
    std::optional<SoundTap> tap;
    if (recordSound && !tap.emplace(recording).Open()) {
        ADD_FAILURE() << "no pipe for the game's sound";
        return finished;
    }
    ChildProcess game({folder.game.string()}, GameEnvironment(screen.Display(), recording),
                      folder.root / "game.out", folder.root / "game.err");
    if (!game.Started()) {
        ADD_FAILURE() << "the game did not start";
        return finished;
    }
    const auto deadline = std::chrono::steady_clock::now() + gameTimeout;
    RunningGame running(screen.Display(), folder.root, game, tap ? &*tap : nullptr);
    const auto drain = [&] {
        if (tap)
            tap->Drain();
    };
    while (game.Running() && std::chrono::steady_clock::now() < deadline && !watch(running)) {
        drain();
        std::this_thread::sleep_for(20ms);
    }
    // A game that is done watching may still have sound to give.
    while (tap && game.Running() && std::chrono::steady_clock::now() < deadline) {
        drain();
        std::this_thread::sleep_for(20ms);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const std::optional<int> exitCode = game.WaitForExit(std::max(left, 0ms));
    finished.output = ReadFile(folder.root / "game.out");
    if (!exitCode) {
        ADD_FAILURE() << "the game did not end; it printed:\n"
                      << finished.output << "\nand on its error output:\n"
                      << ReadFile(folder.root / "game.err");
        return finished;
    }
    finished.exitCode = *exitCode;
    if (finished.exitCode != 0)
        ADD_FAILURE() << "error output:\n" << ReadFile(folder.root / "game.err");
    if (tap) {
        tap->Drain();
        finished.sound = tap->Samples();
        finished.soundRate = recordingRate;
    }
    return finished;
}

// Runs the game until it ends by itself.
Finished RunGame(const fs::path& executable, const std::vector<std::string>& dataLayers) {
    return RunGame(executable, dataLayers, [](RunningGame&) { return true; });
}

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

struct PixelCheck {
    int x = 0;
    int y = 0;
    Rgb expected;
    const char* what = "";
};

// Where a space's camera looks and how many units high the screen is.
struct View {
    double x = 0;
    double y = 0;
    double size = 10;
};

// A point (x, y) of a space seen through its camera: the camera's place at
// the screen's centre, y up.
PixelCheck WorldPoint(const View& view, double x, double y, Rgb expected, const char* what) {
    const double unit = screenHeight / view.size;
    return {static_cast<int>(screenWidth / 2.0 + (x - view.x) * unit),
            static_cast<int>(screenHeight / 2.0 - (y - view.y) * unit), expected, what};
}

// What the X server's screen shows at each checked point, read by the
// screenshot tool; empty when the screen could not be read.
std::optional<std::vector<Rgb>> SampleScreen(const std::string& display, const fs::path& scratch,
                                             const std::vector<PixelCheck>& checks) {
    std::vector<std::string> argv = {TREL_SCREENSHOT_PATH};
    for (const PixelCheck& check : checks)
        argv.push_back(std::to_string(check.x) + "," + std::to_string(check.y));
    const std::optional<testing::ProgramResult> sampled =
        testing::RunProgram(argv, EnvironmentWith({"DISPLAY=" + display}), scratch, 30s);
    if (!sampled || sampled->exitCode != 0)
        return std::nullopt;
    std::vector<Rgb> seen;
    std::istringstream lines(sampled->output);
    int x = 0, y = 0;
    Rgb rgb;
    while (lines >> x >> y >> rgb.r >> rgb.g >> rgb.b)
        seen.push_back(rgb);
    if (seen.size() != checks.size())
        return std::nullopt;
    return seen;
}

bool Near(const Rgb& a, const Rgb& b) {
    constexpr int tolerance = 24;
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool AllNear(const std::vector<PixelCheck>& checks, const std::vector<Rgb>& seen) {
    for (size_t i = 0; i < checks.size(); ++i) {
        if (i >= seen.size() || !Near(checks[i].expected, seen[i]))
            return false;
    }
    return !checks.empty();
}

std::string Describe(const std::vector<PixelCheck>& checks, const std::vector<Rgb>& seen) {
    std::ostringstream text;
    for (size_t i = 0; i < checks.size(); ++i) {
        const PixelCheck& check = checks[i];
        text << check.what << " at (" << check.x << ", " << check.y << "): expected "
             << check.expected.r << " " << check.expected.g << " " << check.expected.b;
        if (i < seen.size())
            text << ", last seen " << seen[i].r << " " << seen[i].g << " " << seen[i].b;
        text << "\n";
    }
    return text.str();
}

const std::string gameStarted = "*** HOOK: Game:GameStarted ***";
const std::string runEnded = "UPDATE JOINED";

TEST(EndToEnd, ScriptChangesTheLevelInANewRunThenQuits) {
    const Finished run = RunGame(TREL_GAME_PATH, {"good"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(
        HasLinesInOrder(run.output, {gameStarted, "JAVASCRIPT SAYS : level SplashScreens starts",
                                     "JAVASCRIPT SAYS : loading Second", runEnded, gameStarted,
                                     "JAVASCRIPT SAYS : level Second starts",
                                     "JAVASCRIPT SAYS : quitting", runEnded}));
    EXPECT_EQ(CountLines(run.output, gameStarted), 2u) << run.output;
}

// The second level of the test's data folder. Its main space, seen by a
// camera at (1, 1) six units high, holds a red block four units wide at the
// origin (depth 1) and, over its upper right part, the "quarters" image
// (depth 0, queued first): four colours from the top half of an atlas, four
// units by two, centred at (2, 1). The hud, seen by a camera at the origin
// ten units high, holds a blue block at (-2, -2) and a green one at (6, 3).
// The "held" layer keeps that level on the screen (its Ending archetype has
// no Director to quit) until the test has seen the same picture twice
// running and closes the game, which must then end cleanly.
TEST(EndToEnd, ScreenShowsEachSpaceThroughItsCamera) {
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0},
        magenta{255, 0, 255}, cyan{0, 255, 255}, white{255, 255, 255};
    const Rgb clear{130, 130, 130};
    const View mainView{1, 1, 6}, hudView{0, 0, 10};
    const std::vector<PixelCheck> checks = {
        WorldPoint(mainView, 1, 1.5, yellow, "the quarters' top left, over the red block"),
        WorldPoint(mainView, 3, 1.5, magenta, "the quarters' top right"),
        WorldPoint(mainView, 1, 0.5, cyan, "the quarters' bottom left, over the red block"),
        WorldPoint(mainView, 3, 0.5, white, "the quarters' bottom right"),
        WorldPoint(mainView, -1, -1, red, "the red block's lower left part"),
        WorldPoint(mainView, -1.8, 1.5, red, "just inside the red block's left edge"),
        WorldPoint(mainView, -2.3, 1.5, clear, "just outside the red block's left edge"),
        WorldPoint(hudView, -2, -2, blue, "the hud's blue block, drawn over the red one"),
        WorldPoint(hudView, 6, 3, green, "the hud's green block, up and right of the centre"),
        WorldPoint(hudView, 6, -3, clear, "where the green block would be with y down"),
        {16, screenHeight - 16, clear, "the lower left corner"},
    };
    std::vector<Rgb> seen;
    bool matched = false;
    const Finished run = RunGame(TREL_GAME_PATH, {"good", "held"}, [&](RunningGame& game) {
        if (CountLines(game.Output(), gameStarted) < 2)
            return false; // the second level's run has not started yet
        const auto sampled = SampleScreen(game.Display(), game.Scratch(), checks);
        if (!sampled)
            return false;
        // A picture is judged once two samples in a row agree on it: a frame
        // caught on its way to the screen matches by chance at most once.
        matched = AllNear(checks, *sampled) && seen.size() == sampled->size() &&
                  std::equal(seen.begin(), seen.end(), sampled->begin(), Near);
        seen = *sampled;
        if (matched)
            game.Close();
        return matched;
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(matched) << Describe(checks, seen);
}

TEST(EndToEnd, DeveloperBuildLoadsEveryRunWithoutAnError) {
    const Finished run = RunGame(TREL_DEV_GAME_PATH, {"good"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(HasLinesInOrder(run.output, {gameStarted, "Done loading archetypes.", runEnded,
                                             gameStarted, "Done loading archetypes.", runEnded}));
    std::string lower = run.output;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(lower.find("error"), std::string::npos) << run.output;
}

TEST(EndToEnd, BrokenDataFolderStillRunsAndReportsEachError) {
    const Finished run = RunGame(TREL_DEV_GAME_PATH, {"broken"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(HasLinesInOrder(run.output, {gameStarted, "Done loading archetypes.", runEnded}));
    // The library after the broken one still ran: it is what quit the game.
    EXPECT_TRUE(Contains(run.output, "JAVASCRIPT SAYS : the next library ran"));
    EXPECT_TRUE(Contains(run.output, "JavaScript Compilation Error : "));
    EXPECT_TRUE(Contains(run.output, "Broken, Line Number 3 : "));
    EXPECT_TRUE(Contains(run.output, "Critical error loading Level \"SplashScreens\""));
    EXPECT_TRUE(Contains(run.output, "JSON file was invalid."));
}

// Each way an author can name an image that is not there, and the lines the
// developer build gives it: the file, the image and the entity that named
// it, once (the image sheets are read at start) or once in each of the two
// runs, the level's and the next level's, however often the animation's
// missing frame comes round. In the second run the script prints one line
// in a quiet stretch of play, which must reach the output file while that
// run still goes on: the test then ends the game. Left alone, the run ends
// a minute later, and the lines that end a run would bring a waiting line
// out with them.
TEST(EndToEnd, DeveloperBuildNamesMissingImagesWhereTheyWereMade) {
    const std::string quietLine = "JAVASCRIPT SAYS : a line in a quiet stretch";
    std::optional<bool> seenInItsRun;
    const Finished run =
        RunGame(TREL_DEV_GAME_PATH, {"good", "missing_images"}, [&](RunningGame& game) {
            const std::string output = game.Output();
            if (output.find(quietLine) != std::string::npos) {
                seenInItsRun = CountLines(output, runEnded) < 2;
                game.Close();
            }
            return seenInItsRun.has_value();
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(seenInItsRun.value_or(false)) << "the line came only as its run ended:\n"
                                              << run.output;
    EXPECT_TRUE(
        HasLinesInOrder(run.output, {gameStarted, runEnded, gameStarted, quietLine, runEnded}));

    const struct {
        const char* mistake;
        size_t times;
        std::vector<std::string> lines; // a title, then message lines
    } cases[] = {
        {"an image sheet entry whose texture no file gives",
         1,
         {"  Image typo names no texture file ",
          "Images/mistakes.json asks for the texture \"rde\", which no file in Textures gives; "
          "the image draws nothing."}},
        {"a glowing entry whose glow texture no file gives",
         1,
         {"  Image halo names no texture file ",
          "Images/mistakes.json asks for the texture \"blue_glow\" (its glow, for "
          "\"hasGlow\"), which no file in Textures gives; its glow is drawn from the image's own "
          "texture."}},
        {"a sprite's image that no sheet defines",
         2,
         {"  Sprite::SetImage failed ", "Image \"nowhere\" not found!",
          "The Sprite of entity \"Statue1\" in space \"main\" (archetype \"Statue\") names it."}},
        {"an animation frame's image that no sheet defines",
         2,
         {"  Animator: no such image ",
          "Animation \"Walk\" (Animations/Walk.anim.json) shows the image \"stride\", which no "
          "image sheet defines, on entity \"Walker\" in space \"main\"; its sprite keeps the "
          "image it had."}},
    };
    const std::vector<std::string> lines = Lines(run.output);
    for (const auto& c : cases) {
        EXPECT_EQ(CountLines(run.output, c.lines.back()), c.times) << c.mistake << " in:\n"
                                                                   << run.output;
        // Each time, the lines before the last are the entry's own.
        const ptrdiff_t before = static_cast<ptrdiff_t>(c.lines.size()) - 1;
        for (auto last = std::find(lines.begin(), lines.end(), c.lines.back()); last != lines.end();
             last = std::find(last + 1, lines.end(), c.lines.back())) {
            ASSERT_GE(last - lines.begin(), before) << c.mistake;
            EXPECT_EQ(std::vector<std::string>(last - before, last + 1), c.lines) << c.mistake;
        }
    }
    // The frame's image is not reported again in the sprite's words.
    EXPECT_EQ(run.output.find("Image \"stride\" not found!"), std::string::npos) << run.output;
}

// Scripts that poison both prototypes with throwing getters and setters for
// every name the engine uses, component types whose declarations throw, and
// script components that destroy their entity in "Create", a setter and
// "Initialize", while the level builds it and while a script makes it. The
// game reports each script error and ends normally; the sanitized build shows
// nothing read after its release.
TEST(EndToEnd, HostileScriptsAreReportedAndTheGameEndsNormally) {
    const Finished run = RunGame(TREL_DEV_GAME_PATH, {"hostile"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string says = "JAVASCRIPT SAYS : ";
    EXPECT_TRUE(HasLinesInOrder(
        run.output,
        {gameStarted, says + "prototypes poisoned", says + "mouse number number",
         says + "parallax 1 far 0.5 true", says + "entities Director,Haunted,Hollow,Survivor",
         says + "found Survivor", says + "ray 0", says + "translation 1 2", says + "camera scale 1",
         says + "doomed in create gave undefined", says + "doomed in initialize gave undefined",
         says + "inherited description threw poisoned get archetype",
         says + "throwing name threw nameless", says + "bare description gave bare",
         says + "throwing owner threw ownerless", says + "inherited point threw poisoned get x",
         says + "entities Director,Haunted,Hollow,Survivor,bare", says + "survived", runEnded}));
    for (const char* reported : {"Error: no properties for you", "Error: no Create for you",
                                 "Error: poisoned get Initialize", "Error: poisoned get y"})
        EXPECT_TRUE(Contains(run.output, reported));
    EXPECT_EQ(run.output.find("a destroyed entity initialised"), std::string::npos) << run.output;
}

// The last sound a recording holds: where it starts and ends (seconds from
// the recording's start), the quiet before it and the rate of its sign
// changes (twice the frequency of a tone). Loud is above a tenth of the
// recording's peak; a sound goes on across gaps shorter than 20 ms.
struct LastSound {
    double begin = 0.0;
    double end = 0.0;
    double quietBefore = 0.0;
    double crossingsPerSecond = 0.0;
};

std::optional<LastSound> FindLastSound(const std::vector<float>& samples, int rate) {
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    if (peak < 1e-3f || rate <= 0)
        return std::nullopt;
    const auto loud = [&](size_t i) { return std::fabs(samples[i]) > peak / 10; };
    size_t last = samples.size();
    while (last > 0 && !loud(last - 1))
        --last;
    const size_t gap = static_cast<size_t>(rate) / 50;
    size_t begin = last - 1;
    size_t quiet = 0;
    for (size_t i = begin; i-- > 0;) {
        if (loud(i)) {
            if (quiet >= gap)
                break;
            begin = i;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    size_t before = 0;
    while (before < begin && !loud(begin - 1 - before))
        ++before;
    int crossings = 0;
    for (size_t i = begin + 1; i < last; ++i)
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f);
    LastSound sound;
    sound.begin = static_cast<double>(begin) / rate;
    sound.end = static_cast<double>(last) / rate;
    sound.quietBefore = static_cast<double>(before) / rate;
    sound.crossingsPerSecond = crossings / (sound.end - sound.begin);
    return sound;
}

// Scripts and data give every extreme number they can while looping
// animations play, emitters run, a broken body moves among others and
// sounds play: time scales not a number, infinite, huge and negative;
// places and scales beyond the floats; frames of 1e-10 s and of "1e39" s;
// emitter, camera, ray, text and collision-group values of every kind;
// pitches, volumes and parameters of every kind given to sounds that are
// paused, released and re-cued at every frame. The game does not hang, the
// bodies away from the broken one stay finite, the emitters switch off as
// they would have, a sound played after all that is still heard in full
// (0.3 s of 880 Hz, after the quiet that follows the others), and, closed,
// it ends normally.
// The recording runs in real time and the game's end cuts what is still
// playing, so the test, which hears the sound, decides when to close: the
// script says so once the sound has gone to the mixer, whose first samples
// of it then follow at most the few hundredths of a second it had mixed and
// not yet written, and the game is closed once a second more has been
// recorded, however long its frames.
TEST(EndToEnd, HostileNumbersNeitherHangNorPoisonTheWorld) {
    std::optional<size_t> handedOver; // samples recorded when the script said so
    const Finished run = RunGame(
        TREL_DEV_GAME_PATH, {"numbers"},
        [&](RunningGame& game) {
            const size_t recorded = game.SoundRecorded();
            if (!handedOver && game.Output().find("\nthe finale plays\n") != std::string::npos)
                handedOver = recorded;
            if (!handedOver || recorded < *handedOver + recordingRate)
                return false;
            game.Close();
            return true;
        },
        true);
    EXPECT_EQ(run.exitCode, 0);
    const std::string says = "JAVASCRIPT SAYS : ";
    EXPECT_TRUE(HasLinesInOrder(run.output,
                                {gameStarted, says + "timeScale reads NaN", says + "ray true",
                                 says + "ray true", says + "far bodies finite true",
                                 says + "burst off true", says + "late burst off true",
                                 says + "animators on a frame true", says + "camera finite true",
                                 says + "logic steps finite true", says + "finale", runEnded}));
    const std::optional<LastSound> finale = FindLastSound(run.sound, run.soundRate);
    ASSERT_TRUE(finale) << "nothing was heard";
    EXPECT_NEAR(finale->end - finale->begin, 0.3, 0.05);
    EXPECT_GT(finale->quietBefore, 0.2);
    EXPECT_NEAR(finale->crossingsPerSecond, 1760.0, 1760.0 * 0.03);
}

// A connection of the test's own to an X server, on which an error is an
// answer, not a fault: a window of another process may close between two
// requests about it, and the server's BadWindow for the second must not end
// the test process, as Xlib's default handler would (or the engine's, where
// the tests run as one process). A request about a window that has gone just
// fails. Errors on any other connection still go to the handler there was.
class XConnection {
  public:
    explicit XConnection(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
        if (!x_)
            return;
        if (Own().empty())
            previous_ = XSetErrorHandler(IgnoreOwnErrors);
        Own().push_back(x_);
    }
    ~XConnection() {
        if (!x_)
            return;
        // The errors of requests still in flight come in while it closes.
        XCloseDisplay(x_);
        std::erase(Own(), x_);
        if (Own().empty())
            XSetErrorHandler(previous_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    operator Display*() const { return x_; }

  private:
    static std::vector<Display*>& Own() {
        static std::vector<Display*> own;
        return own;
    }
    static int IgnoreOwnErrors(Display* x, XErrorEvent* error) {
        if (std::find(Own().begin(), Own().end(), x) != Own().end())
            return 0;
        return previous_(x, error);
    }
    static inline XErrorHandler previous_ = nullptr;
    Display* x_;
};

// Presses and releases a key on the X server, as a player's tap; false when
// the server cannot be reached.
bool TapKey(const std::string& display, KeySym key) {
    const XConnection x(display);
    if (!x)
        return false;
    const KeyCode code = XKeysymToKeycode(x, key);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XSync(x, False);
    std::this_thread::sleep_for(50ms);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    XSync(x, False);
    return true;
}

// The bundled game, played: the coin counter reads "Coins 0 / 6" from the
// meadow's first frame, and Space makes the creature jump. The watch laid
// over the game's data reports both and then ends the game; Space is tapped
// once a second from the meadow's start until then.
TEST(EndToEnd, BundledMeadowCountsFromItsFirstFrameAndTheCreatureJumps) {
    auto lastTap = std::chrono::steady_clock::now();
    const Finished run =
        RunGame(TREL_GAME_PATH, {bundledGame, "meadow_watch"}, [&](RunningGame& game) {
            const auto now = std::chrono::steady_clock::now();
            if (CountLines(game.Output(), gameStarted) >= 2 && now - lastTap > 1s) {
                lastTap = now;
                TapKey(game.Display(), XK_space);
            }
            return false;
        });
    EXPECT_EQ(run.exitCode, 0);
    const std::string says = "JAVASCRIPT SAYS : ";
    EXPECT_TRUE(
        HasLinesInOrder(run.output, {gameStarted, gameStarted, says + "first meadow frame: Coins0",
                                     says + "the creature rose", runEnded}));
}

// Whether the screen shows the meadow: sky along the top, ground along the
// bottom.
bool MeadowShown(RunningGame& game) {
    const std::vector<PixelCheck> points = {{screenWidth / 2, 4, {}, "sky"},
                                            {screenWidth / 2, screenHeight - 4, {}, "ground"}};
    const auto seen = SampleScreen(game.Display(), game.Scratch(), points);
    return seen && (*seen)[0].b > 180 && (*seen)[0].b > (*seen)[0].r + 60 &&
           (*seen)[1].r > (*seen)[1].b + 40;
}

// In the meadow, Esc pauses the game rather than ending it; Esc again ends
// it, cleanly.
TEST(EndToEnd, BundledMeadowPausesOnEscAndQuitsOnTheSecond) {
    enum class Step { waiting, paused, quitting } step = Step::waiting;
    auto tappedAt = std::chrono::steady_clock::now();
    bool runningWhilePaused = false;
    const Finished run = RunGame(TREL_GAME_PATH, {bundledGame}, [&](RunningGame& game) {
        const auto now = std::chrono::steady_clock::now();
        if (step == Step::waiting && CountLines(game.Output(), gameStarted) >= 2 &&
            MeadowShown(game) && TapKey(game.Display(), XK_Escape)) {
            step = Step::paused;
            tappedAt = now;
        } else if (step != Step::waiting && now - tappedAt > 2s) {
            // Still watched, so still running two seconds after the first Esc.
            runningWhilePaused = true;
            // A frame long enough to hold both taps (a loaded machine) sees
            // one Esc: tapping on until the game ends turns that one pause
            // into a quit.
            if (TapKey(game.Display(), XK_Escape)) {
                step = Step::quitting;
                tappedAt = now;
            }
        }
        return false;
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(runningWhilePaused);
    EXPECT_TRUE(HasLinesInOrder(run.output, {gameStarted, gameStarted, runEnded}));
}

// The windows on the X server's root, where a window goes with no window
// manager; any may close by the time the caller asks about it.
std::vector<Window> TopLevelWindows(Display* x) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return {};
    std::vector<Window> windows(children, children + count);
    XFree(children);
    return windows;
}

// Its title; empty for a window without one, or one that has gone.
std::string TitleOf(Display* x, Window window) {
    XTextProperty title{};
    if (!XGetWMName(x, window, &title))
        return "";
    std::string text = title.value ? reinterpret_cast<const char*>(title.value) : "";
    XFree(title.value);
    return text;
}

// Whether it is on the screen; false for a window that has gone.
bool Viewable(Display* x, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

// Asks it to close, as a window manager does when its close button is
// pressed.
void AskToClose(Display* x, Window window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &close);
    XSync(x, False);
}

// The windows inside that one, one level down.
std::vector<Window> ChildrenOf(Display* x, Window parent) {
    Window root = 0, above = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, parent, &root, &above, &children, &count))
        return {};
    std::vector<Window> windows(children, children + count);
    XFree(children);
    return windows;
}

// The top-level window of the X server whose name is name, or the window a
// window manager's frame holds; 0 when none is.
Window FindWindowNamed(Display* x, const std::string& name) {
    for (const Window window : TopLevelWindows(x)) {
        if (TitleOf(x, window) == name)
            return window;
        for (const Window framed : ChildrenOf(x, window))
            if (TitleOf(x, framed) == name)
                return framed;
    }
    return 0;
}

// Whether a window of that name is on the X server's screen; when it is,
// act(connection, window) is called first.
template <typename Act>
bool WithWindowNamed(const std::string& display, const std::string& name, Act act) {
    const XConnection x(display);
    if (!x)
        return false;
    const Window window = FindWindowNamed(x, name);
    if (window)
        act(x, window);
    return window != 0;
}

// Whether the X server shows the game's window: the window on the root
// titled with the game's name, mapped.
bool GameWindowMapped(const std::string& display) {
    bool mapped = false;
    WithWindowNamed(display, "Quorvane",
                    [&](Display* x, Window window) { mapped = Viewable(x, window); });
    return mapped;
}

// Windows of other processes close at any moment, also between the listing
// of the screen's windows and the requests about each: every query the
// tests make about a window that has gone fails quietly, and the connection
// goes on answering about the others.
TEST(EndToEnd, WindowQueriesSurviveWindowsThatCloseUnderThem) {
    const fs::path scratch =
        fs::temp_directory_path() / ("trel-e2e-windows-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    {
        VirtualScreen screen(scratch, screenWidth, screenHeight);
        ASSERT_FALSE(screen.Display().empty()) << screen.Failure();
        const XConnection stranger(screen.Display());
        Display* other = stranger;
        ASSERT_TRUE(other);
        const auto named = [&](const char* name) {
            const Window window =
                XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
            XStoreName(other, window, name);
            XMapWindow(other, window);
            return window;
        };
        const Window kept = named("kept");
        const Window gone = named("gone");
        XSync(other, False);

        const XConnection tests(screen.Display());
        Display* x = tests;
        ASSERT_TRUE(x);
        const std::vector<Window> listed = TopLevelWindows(x);
        ASSERT_EQ(std::count(listed.begin(), listed.end(), gone), 1);
        XDestroyWindow(other, gone);
        XSync(other, False);
        EXPECT_EQ(TitleOf(x, gone), "");
        EXPECT_FALSE(Viewable(x, gone));
        AskToClose(x, gone);
        EXPECT_EQ(TitleOf(x, kept), "kept");
        EXPECT_TRUE(Viewable(x, kept));
        EXPECT_EQ(FindWindowNamed(x, "kept"), kept);
        EXPECT_EQ(FindWindowNamed(x, "gone"), 0u);
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

// A game built to stay in a window shows that window at start, and the
// meadow in it: a window never mapped leaves the screen black.
TEST(EndToEnd, WindowedBuildShowsItsWindowWithTheMeadow) {
    bool mapped = false;
    bool meadow = false;
    const Finished run = RunGame(TREL_WINDOWED_GAME_PATH, {bundledGame}, [&](RunningGame& game) {
        if (CountLines(game.Output(), gameStarted) < 2)
            return false;
        mapped = GameWindowMapped(game.Display());
        meadow = mapped && MeadowShown(game);
        if (meadow)
            game.Close();
        return meadow;
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(mapped) << "the window was never mapped";
    EXPECT_TRUE(meadow) << "the meadow never showed";
}

// Waits until the program's output holds the text; false when the program
// ended or the time ran out first.
bool WaitForOutput(ChildProcess& program, const fs::path& output, const std::string& text,
                   std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ReadFile(output).find(text) == std::string::npos) {
        if (!program.Running() || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A game whose data folder is missing, or holds no shaders, has a blank
// window: in every build one line on its error output names the path.
TEST(EndToEnd, AMissingDataOrShaderFolderIsNamedOnTheErrorOutput) {
    const struct {
        const char* removed; // under the game's folder
        const char* line;    // its start, then the path
    } cases[] = {
        {TREL_DATA_FOLDER, "quorvane: no data folder at "},
        {TREL_DATA_FOLDER "/Shaders", "quorvane: the data folder "},
    };
    for (const char* executable : {TREL_GAME_PATH, TREL_DEV_GAME_PATH}) {
        for (const auto& c : cases) {
            GameFolder folder(executable, {"good"});
            ASSERT_FALSE(folder.root.empty());
            fs::remove_all(folder.root / c.removed);
            VirtualScreen screen(folder.root, screenWidth, screenHeight);
            ASSERT_FALSE(screen.Display().empty()) << screen.Failure();
            const fs::path errors = folder.root / "game.err";
            ChildProcess game({folder.game.string()}, GameEnvironment(screen.Display()),
                              folder.root / "game.out", errors);
            const std::string line =
                c.line + (folder.root / TREL_DATA_FOLDER).string() +
                (std::string(c.removed) == TREL_DATA_FOLDER
                     ? ""
                     : " has no Shaders folder, so nothing but text can be drawn");
            EXPECT_TRUE(WaitForOutput(game, errors, line + "\n", gameTimeout)) << executable << "\n"
                                                                               << ReadFile(errors);
            game.Terminate();
            EXPECT_TRUE(game.WaitForExit(gameTimeout));
            EXPECT_EQ(CountLines(ReadFile(errors), line), 1u) << executable;
        }
    }
}

// The X server goes away under a running game with a world of entities: the
// game ends within seconds, with one line on its error output and a failing
// status. Nothing runs after that line, so the sanitized build shows no world
// torn down into freed component pools and no wait on the dead connection.
TEST(EndToEnd, LostDisplayEndsTheGameAtOnceWithOneLine) {
    GameFolder folder(TREL_GAME_PATH, {"endless"});
    ASSERT_FALSE(folder.root.empty());
    std::optional<VirtualScreen> screen(std::in_place, folder.root, screenWidth, screenHeight);
    ASSERT_FALSE(screen->Display().empty()) << screen->Failure();
    const fs::path output = folder.root / "game.out";
    const fs::path errors = folder.root / "game.err";
    ChildProcess game({folder.game.string()}, GameEnvironment(screen->Display()), output, errors);
    ASSERT_TRUE(WaitForOutput(game, output, "JAVASCRIPT SAYS : ready", gameTimeout))
        << ReadFile(output) << ReadFile(errors);
    screen.reset();
    // Within seconds by hand; the time only guards against a game that waits
    // on the dead connection for ever.
    const std::optional<int> exitCode = game.WaitForExit(gameTimeout);
    ASSERT_TRUE(exitCode) << "the game still runs without its display";
    EXPECT_EQ(*exitCode, 1);
    const std::string errorText = ReadFile(errors);
    EXPECT_EQ(Lines(errorText).size(), 1u) << errorText;
    EXPECT_TRUE(Contains(errorText, "quorvane: lost the connection to the X display :"));
}

const std::string cardQuestion = "Graphics Card Compatibility";
// What the error output says of a start that ended without a Yes; the
// console's line stays "FAILED TO INITIALIZE GRAPHICS MANAGER".
const std::string answeredNo = "quorvane: the graphics card question was answered No";
const std::string toldToQuit = "quorvane: told to quit as the game started";

bool WindowShown(const std::string& display, const std::string& name) {
    return WithWindowNamed(display, name, [](Display*, Window) {});
}

// Asks the window of that name to close; false when there is no such window.
bool CloseWindowNamed(const std::string& display, const std::string& name) {
    return WithWindowNamed(display, name, AskToClose);
}

// On the test's X server, which has the core fonts the question's box is
// drawn with, the environment's answer is taken and no box shows: yes plays
// the game through, no ends it as a person's No does.
TEST(EndToEnd, TheEnvironmentAnswersTheGraphicsCardQuestion) {
    const struct {
        const char* answer;
        int exitCode;
        const char* printed;
        bool saysNo; // on the error output, as a start that failed otherwise does not
    } cases[] = {
        {"yes", 0, "JAVASCRIPT SAYS : quitting", false},
        {"no", 1, "FAILED TO INITIALIZE GRAPHICS", true},
    };
    for (const auto& c : cases) {
        GameFolder folder(TREL_DEV_GAME_PATH, {"good"});
        ASSERT_FALSE(folder.root.empty());
        VirtualScreen screen(folder.root, screenWidth, screenHeight);
        ASSERT_FALSE(screen.Display().empty()) << screen.Failure();
        const fs::path output = folder.root / "game.out";
        const fs::path errors = folder.root / "game.err";
        ChildProcess game({folder.game.string()}, GameEnvironment(screen.Display(), {}, c.answer),
                          output, errors);
        const auto deadline = std::chrono::steady_clock::now() + gameTimeout;
        bool asked = false;
        while (game.Running() && std::chrono::steady_clock::now() < deadline && !asked) {
            asked = WindowShown(screen.Display(), cardQuestion);
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_FALSE(asked) << "answered " << c.answer << ", the game still asked in a box";
        if (asked)
            game.Terminate();
        EXPECT_EQ(game.WaitForExit(gameTimeout), c.exitCode) << c.answer;
        EXPECT_TRUE(Contains(ReadFile(output), c.printed)) << c.answer;
        EXPECT_EQ(Contains(ReadFile(errors), answeredNo), c.saysNo)
            << c.answer << ": " << ReadFile(errors);
    }
}

// The processes running that executable, the game's own and any it forked.
std::vector<pid_t> ProcessesOf(const fs::path& executable) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        // An ended process, or one of another user, has no readable link.
        std::error_code unreadable;
        if (fs::read_symlink(entry.path() / "exe", unreadable) == executable)
            found.push_back(std::stoi(name));
    }
    return found;
}

// A window manager of the simplest kind, as evilwm is: every window that
// asks to be shown goes into a frame of its own, and both are shown. The
// frame, not the window, is then the root's child. Its own connection is an
// XCB one, whose errors (a window gone) are answers, on a thread of its own.
class FramingWindowManager {
  public:
    explicit FramingWindowManager(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_generic_error_t* refused = xcb_request_check(
            connection_,
            xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &redirect));
        std::free(refused);
        if (!refused)
            thread_ = std::thread([this] { Run(); });
    }
    ~FramingWindowManager() {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        xcb_disconnect(connection_);
    }
    FramingWindowManager(const FramingWindowManager&) = delete;
    FramingWindowManager& operator=(const FramingWindowManager&) = delete;

    bool Managing() const { return thread_.joinable(); }

  private:
    void Run() {
        while (!stopping_ && !xcb_connection_has_error(connection_)) {
            pollfd wait = {xcb_get_file_descriptor(connection_), POLLIN, 0};
            // How soon it sees that it is to stop.
            poll(&wait, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_MAP_REQUEST)
                    Frame(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                else if (type == XCB_CONFIGURE_REQUEST)
                    Configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                std::free(event);
            }
        }
    }

    void Frame(xcb_window_t window) {
        // As most managers do: nobody sees the window half framed.
        xcb_grab_server(connection_);
        xcb_get_geometry_reply_t* shape =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (shape) {
            const xcb_window_t frame = xcb_generate_id(connection_);
            xcb_create_window(connection_, XCB_COPY_FROM_PARENT, frame, root_, shape->x, shape->y,
                              static_cast<uint16_t>(shape->width + 4),
                              static_cast<uint16_t>(shape->height + 24), 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            std::free(shape);
            xcb_reparent_window(connection_, window, frame, 2, 22);
            xcb_map_window(connection_, window);
            xcb_map_window(connection_, frame);
        }
        xcb_ungrab_server(connection_);
        xcb_flush(connection_);
    }

    // Done as asked, in the order of the mask's bits.
    void Configure(const xcb_configure_request_event_t& asked) {
        const uint32_t all[] = {static_cast<uint32_t>(asked.x),
                                static_cast<uint32_t>(asked.y),
                                asked.width,
                                asked.height,
                                asked.border_width,
                                asked.sibling,
                                asked.stack_mode};
        std::vector<uint32_t> values;
        for (size_t bit = 0; bit < std::size(all); ++bit)
            if (asked.value_mask & (1u << bit))
                values.push_back(all[bit]);
        xcb_configure_window(connection_, asked.window, asked.value_mask, values.data());
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Whether the process is stopped (by SIGSTOP), as the system shows.
bool Stopped(pid_t process) {
    const std::string stat = ReadFile("/proc/" + std::to_string(process) + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && stat.compare(name, 4, ") T ") == 0;
}

// A folder for a game's PATH alone, so that no verdict depends on what the
// machine has installed: empty, or with zenity, a shell script of that
// body, which SDL asks through where its own box fails.
fs::path ProgramsFolder(const fs::path& root, const std::string& zenity) {
    const fs::path programs = root / "programs";
    fs::create_directories(programs);
    if (!zenity.empty()) {
        std::ofstream(programs / "zenity") << "#!/bin/sh\n" << zenity;
        fs::permissions(programs / "zenity", fs::perms::owner_all);
    }
    return programs;
}

struct AskingSetup {
    std::string data = "good";
    // A background job of a script ignores Ctrl+C.
    testing::CtrlC ctrlC = testing::CtrlC::byDefault;
    bool windowManager = false;
    // The body of a shell script found as zenity, which SDL asks through
    // when its own box fails; none when empty.
    std::string zenity;
};

// A game started with no answer in its environment, which asks in a box on
// an X server of its own (one that has the core fonts the box is drawn
// with) and waits for a person. It finds programs only in a folder of its
// own, so that no verdict depends on whether the machine has zenity.
class AskingGame {
  public:
    explicit AskingGame(const AskingSetup& setup = {})
        : folder_(TREL_GAME_PATH, {setup.data}), screen_(folder_.root, screenWidth, screenHeight) {
        if (setup.windowManager && !Display().empty())
            manager_.emplace(Display());
        const fs::path programs = ProgramsFolder(folder_.root, setup.zenity);
        game_.emplace(std::vector<std::string>{folder_.game.string()},
                      testing::UnattendedGameEnvironment(
                          Display(), {"TREL_GRAPHICS_CARD_ANSWER=", "PATH=" + programs.string()}),
                      Output(), Errors(), setup.ctrlC);
    }

    // Whether the window manager asked for runs.
    bool Managed() const { return manager_ && manager_->Managing(); }
    const fs::path& Root() const { return folder_.root; }
    fs::path Errors() const { return folder_.root / "game.err"; }
    fs::path Output() const { return folder_.root / "game.out"; }
    const fs::path& Executable() const { return folder_.game; }
    const std::string& Display() const { return screen_.Display(); }
    ChildProcess& Game() { return *game_; }

    // The box on the screen, and still there a moment later: nobody answered.
    ::testing::AssertionResult Asks() {
        if (Display().empty())
            return ::testing::AssertionFailure() << screen_.Failure();
        const auto deadline = std::chrono::steady_clock::now() + gameTimeout;
        while (game_->Running() && std::chrono::steady_clock::now() < deadline &&
               !WindowShown(Display(), cardQuestion))
            std::this_thread::sleep_for(50ms);
        if (!WindowShown(Display(), cardQuestion))
            return ::testing::AssertionFailure()
                   << "no box asked; the X server needs core fonts (xfonts-base) to draw one\n"
                   << ReadFile(Errors());
        std::this_thread::sleep_for(1s);
        if (!game_->Running())
            return ::testing::AssertionFailure() << "the game ended unanswered\n"
                                                 << ReadFile(Errors());
        return ::testing::AssertionSuccess();
    }

    // Holds the game still from its box's fork until the box is on the
    // screen, as a loaded machine may: the game's watch over the box then
    // learns of it only once it is shown. Before the game's window (SDL's
    // start may fork) the game forks nothing of its own. A loaded machine
    // may stop the game too late, once the box's window exists, which the
    // watch may then have heard of: late says so.
    ::testing::AssertionResult HeldUntilTheBoxShows(bool& late) {
        if (Display().empty())
            return ::testing::AssertionFailure() << screen_.Failure();
        const XConnection x(Display());
        const auto deadline = std::chrono::steady_clock::now() + gameTimeout;
        const auto waitFor = [&](auto reached, auto pause) {
            while (game_->Running() && std::chrono::steady_clock::now() < deadline && !reached())
                std::this_thread::sleep_for(pause);
            return reached();
        };
        std::vector<Window> beforeTheFork;
        if (!x || !waitFor([&] { return FindWindowNamed(x, "Quorvane") != 0; }, 20ms) ||
            !waitFor(
                [&] {
                    if (ProcessesOf(Executable()).size() > 1)
                        return true;
                    // Listed once the game was seen alone: none is the box's.
                    beforeTheFork = TopLevelWindows(x);
                    return false;
                },
                1ms))
            return ::testing::AssertionFailure() << "the game forked no box\n"
                                                 << ReadFile(Errors());
        game_->Terminate(SIGSTOP);
        if (!waitFor([&] { return Stopped(game_->Id()); }, 1ms))
            return ::testing::AssertionFailure() << "the game did not stop\n" << ReadFile(Errors());
        // Any window new since the fork is the box's, or its frame.
        const std::vector<Window> now = TopLevelWindows(x);
        late = FindWindowNamed(x, cardQuestion) != 0 ||
               std::any_of(now.begin(), now.end(), [&](Window window) {
                   return std::find(beforeTheFork.begin(), beforeTheFork.end(), window) ==
                          beforeTheFork.end();
               });
        const bool shown = waitFor(
            [&] {
                const Window box = FindWindowNamed(x, cardQuestion);
                return box && Viewable(x, box);
            },
            20ms);
        game_->Terminate(SIGCONT);
        if (!shown)
            return ::testing::AssertionFailure() << "the box did not show\n" << ReadFile(Errors());
        return ::testing::AssertionSuccess();
    }

    // Whether the box went from the screen: the X server may take a moment
    // to drop the connection of a process gone, and a sanitized one takes
    // long to go on a loaded machine.
    bool BoxGone() {
        const auto deadline = std::chrono::steady_clock::now() + gameTimeout;
        while (WindowShown(Display(), cardQuestion) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return !WindowShown(Display(), cardQuestion);
    }

  private:
    GameFolder folder_;
    VirtualScreen screen_;
    std::optional<FramingWindowManager> manager_;
    std::optional<ChildProcess> game_;
};

// Asked to end while the box waits, by SIGTERM, by Ctrl+C or by a close of
// its window, the game ends at once as a No ends it, and takes the box with
// it. Run with the box asked as SDL asks alone, the game would wait for an
// answer, and none of these would end it.
TEST(EndToEnd, AQuitEndsTheGameWhileItsQuestionWaits) {
    const struct {
        const char* quit;
        int signal; // 0: a close of the game's window, as a window manager sends
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT (Ctrl+C)", SIGINT}, {"a close", 0}};
    for (const auto& c : cases) {
        AskingGame asking;
        ASSERT_TRUE(asking.Asks()) << c.quit;
        const auto quitAt = std::chrono::steady_clock::now();
        if (c.signal)
            asking.Game().Terminate(c.signal);
        else
            ASSERT_TRUE(CloseWindowNamed(asking.Display(), "Quorvane"));
        // By hand it takes well under a second; the time only guards against
        // a game that waits for an answer for ever.
        const std::optional<int> exitCode = asking.Game().WaitForExit(gameTimeout);
        ASSERT_TRUE(exitCode) << c.quit << " did not end the game while its box waited";
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - quitAt);
        EXPECT_EQ(*exitCode, 1) << c.quit;
        EXPECT_TRUE(Contains(ReadFile(asking.Errors()), toldToQuit))
            << c.quit << ": " << ReadFile(asking.Errors());
        EXPECT_TRUE(Contains(ReadFile(asking.Output()), "FAILED TO INITIALIZE GRAPHICS MANAGER"))
            << c.quit;
        EXPECT_TRUE(asking.BoxGone()) << c.quit << ": the box stayed";
        std::cout << c.quit << " ended the game " << took.count() << " ms after it was sent\n";
    }
}

// A game killed while its box waits, which nothing can catch, still takes
// the box with it: no process of the game's is left, and no box.
TEST(EndToEnd, AGameKilledWhileItsQuestionWaitsLeavesNoBox) {
    AskingGame asking;
    ASSERT_TRUE(asking.Asks());
    ASSERT_EQ(ProcessesOf(asking.Executable()).size(), 2u) << "the game and its box's process";
    asking.Game().Terminate(SIGKILL);
    ASSERT_EQ(asking.Game().WaitForExit(gameTimeout), 128 + SIGKILL);
    EXPECT_TRUE(asking.BoxGone()) << "the box stayed";
    const std::vector<pid_t> left = ProcessesOf(asking.Executable());
    EXPECT_TRUE(left.empty()) << left.size() << " processes left";
    for (const pid_t process : left)
        kill(process, SIGKILL);
}

// With no window manager the full-screen game window had the keyboard; the
// box takes it once shown, so that Return and Esc answer it, both No.
TEST(EndToEnd, TheKeyboardAnswersTheBoxWithNoWindowManager) {
    const struct {
        const char* name;
        KeySym key;
    } keys[] = {{"Return", XK_Return}, {"Esc", XK_Escape}};
    for (const auto& k : keys) {
        AskingGame asking;
        ASSERT_TRUE(asking.Asks()) << k.name;
        // Tapped again until it is answered, as a person would: a tap before
        // the box had the keyboard went to the game's window.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (asking.Game().Running() && std::chrono::steady_clock::now() < deadline &&
               TapKey(asking.Display(), k.key))
            asking.Game().WaitForExit(1s);
        const std::optional<int> exitCode = asking.Game().WaitForExit(0ms);
        ASSERT_TRUE(exitCode) << k.name << " never answered the box";
        EXPECT_EQ(*exitCode, 1) << k.name;
        EXPECT_TRUE(Contains(ReadFile(asking.Errors()), answeredNo))
            << k.name << ": " << ReadFile(asking.Errors());
    }
}

// Where the box cannot be shown, the question cannot be asked, and the game
// goes on as after a Yes: on an X server without the fonts the box is drawn
// with, and with no display at all, where the game draws off screen (a
// Wayland display still named after its session has gone is none). There
// no zenity is run either: GTK's, finding no display, ends as a box closed
// unanswered does, which SDL takes for a No. The sanitized build runs this
// too: the failed box leaves nothing in SDL that its leak check would
// report on the way out.
TEST(EndToEnd, AGameWhoseBoxCannotBeShownGoesOn) {
    // As GTK's zenity does without a display; it notes that it ran.
    const std::string zenityWithoutDisplay = ": >\"$0.ran\"\n"
                                             "echo 'zenity: cannot open display: ' >&2\n"
                                             "exit 1\n";
    const struct {
        const char* name;
        bool display;
        std::string zenity;  // none when empty
        std::string wayland; // the WAYLAND_DISPLAY left from a session gone, if any
    } cases[] = {{"an X server without the box's fonts", true, "", ""},
                 {"no display, drawn off screen", false, "", ""},
                 {"no display, drawn off screen, with zenity", false, zenityWithoutDisplay, ""},
                 {"no display, a Wayland one named that is gone, with zenity", false,
                  zenityWithoutDisplay, "wayland-trel-gone"}};
    for (const auto& c : cases) {
        GameFolder folder(TREL_GAME_PATH, {"good"});
        ASSERT_FALSE(folder.root.empty());
        std::optional<VirtualScreen> screen;
        if (c.display) {
            // Its built-in fonts alone: "fixed" and the cursor, not the box's.
            screen.emplace(folder.root, screenWidth, screenHeight,
                           std::vector<std::string>{"-fp", "built-ins"});
            ASSERT_FALSE(screen->Display().empty()) << screen->Failure();
        }
        // Where its own box fails, SDL asks through zenity when it finds one: a
        // machine with it installed must not see a box here.
        const fs::path programs = ProgramsFolder(folder.root, c.zenity);
        std::vector<std::string> settings = {"TREL_GRAPHICS_CARD_ANSWER=",
                                             "PATH=" + programs.string()};
        if (!c.display)
            settings.push_back("SDL_VIDEODRIVER=offscreen");
        std::vector<std::string> environment;
        if (!c.wayland.empty())
            environment = {"WAYLAND_DISPLAY=" + c.wayland,
                           "XDG_RUNTIME_DIR=" + folder.root.string()};
        for (std::string& variable :
             testing::UnattendedGameEnvironment(c.display ? screen->Display() : "", settings))
            if (c.display ||
                (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("WAYLAND_DISPLAY=", 0) != 0))
                environment.push_back(std::move(variable));
        const fs::path errors = folder.root / "game.err";
        ChildProcess game({folder.game.string()}, environment, folder.root / "game.out", errors);
        const std::optional<int> exitCode = game.WaitForExit(gameTimeout);
        ASSERT_TRUE(exitCode) << c.name << ReadFile(errors);
        EXPECT_EQ(*exitCode, 0) << c.name << ": " << ReadFile(errors);
        EXPECT_TRUE(Contains(ReadFile(folder.root / "game.out"), "JAVASCRIPT SAYS : quitting"))
            << c.name;
        EXPECT_FALSE(fs::exists(programs / "zenity.ran")) << c.name << ": zenity was run";
        EXPECT_EQ(ReadFile(errors).find("Sanitizer"), std::string::npos) << ReadFile(errors);
    }
}

// Whether a signal is ignored, or caught, by a process, as the system shows.
bool SignalIn(pid_t process, const char* field, int signal) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(process) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(std::string(field) + ":", 0) == 0)
            return (std::stoull(line.substr(line.find(':') + 1), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// A quit at any moment of the start ends the game within moments: before
// its window, by the system's default; with its window and before the box,
// where it has become SDL's quit event, as a quit before any box is shown;
// with its window and no box to ask, as a quit of the running game. To catch
// the game between its window and its box, it is stopped as soon as the
// window exists and the signal waits for it to go on. A loaded machine may
// stop it too late, once the box's process is forked: that start is ended
// and the game started again, until one is caught in time.
TEST(EndToEnd, AQuitAtAnyMomentOfTheStartEndsTheGame) {
    enum class Moment { beforeWindow, beforeBox, noBox };
    const struct {
        const char* name;
        Moment moment;
    } cases[] = {{"before the window", Moment::beforeWindow},
                 {"with the window, before the box", Moment::beforeBox},
                 {"with the window and no box", Moment::noBox}};
    constexpr int starts = 20;
    for (const auto& c : cases) {
        GameFolder folder(TREL_GAME_PATH, {"endless"});
        ASSERT_FALSE(folder.root.empty());
        VirtualScreen screen(folder.root, screenWidth, screenHeight);
        ASSERT_FALSE(screen.Display().empty()) << screen.Failure();
        const fs::path output = folder.root / "game.out";
        const fs::path errors = folder.root / "game.err";
        // No zenity, which SDL would ask through were its own box to fail.
        const fs::path noPrograms = folder.root / "no-programs";
        fs::create_directories(noPrograms);
        std::optional<ChildProcess> game;
        std::chrono::steady_clock::time_point quitAt;
        for (int start = 1;; ++start) {
            const std::string answer = c.moment == Moment::noBox ? "yes" : "";
            game.emplace(std::vector<std::string>{folder.game.string()},
                         testing::UnattendedGameEnvironment(screen.Display(),
                                                            {"TREL_GRAPHICS_CARD_ANSWER=" + answer,
                                                             "PATH=" + noPrograms.string()}),
                         output, errors);
            const auto deadline = std::chrono::steady_clock::now() + gameTimeout;
            const auto waitFor = [&](auto reached) {
                while (game->Running() && std::chrono::steady_clock::now() < deadline && !reached())
                    std::this_thread::sleep_for(2ms);
                return game->Running() && reached();
            };
            if (c.moment == Moment::beforeWindow) {
                ASSERT_TRUE(waitFor([&] {
                    return ReadFile(output).find(gameStarted) != std::string::npos;
                })) << c.name;
            } else {
                const XConnection x(screen.Display());
                ASSERT_TRUE(x);
                ASSERT_TRUE(waitFor([&] { return FindWindowNamed(x, "Quorvane") != 0; })) << c.name;
            }
            if (c.moment == Moment::beforeBox) {
                game->Terminate(SIGSTOP);
                ASSERT_TRUE(waitFor([&] { return Stopped(game->Id()); })) << c.name;
                // Stopped before the box's fork: the game is its only process.
                if (WindowShown(screen.Display(), cardQuestion) ||
                    ProcessesOf(folder.game).size() != 1) {
                    game->Terminate(SIGKILL);
                    game->WaitForExit(gameTimeout);
                    ASSERT_LT(start, starts)
                        << c.name << ": in " << starts << " starts the game was never stopped"
                        << " before its box";
                    continue;
                }
            }
            quitAt = std::chrono::steady_clock::now();
            game->Terminate(SIGTERM);
            if (c.moment == Moment::beforeBox)
                game->Terminate(SIGCONT);
            break;
        }
        // Generous for a loaded machine; by hand it takes well under a second.
        const std::optional<int> exitCode = game->WaitForExit(gameTimeout);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - quitAt);
        EXPECT_FALSE(WindowShown(screen.Display(), cardQuestion)) << c.name << ": a box was asked";
        ASSERT_TRUE(exitCode) << c.name << ": the quit did not end the game\n"
                              << ReadFile(output) << ReadFile(errors);
        switch (c.moment) {
        case Moment::beforeWindow:
            EXPECT_NE(*exitCode, 0) << c.name;
            break;
        case Moment::beforeBox:
            EXPECT_EQ(*exitCode, 1) << c.name;
            EXPECT_TRUE(Contains(ReadFile(errors), toldToQuit)) << c.name << ReadFile(errors);
            break;
        case Moment::noBox:
            EXPECT_EQ(*exitCode, 0) << c.name << ReadFile(errors);
            break;
        }
        std::cout << "a quit " << c.name << " ended the game " << took.count()
                  << " ms after it was sent\n";
    }
}

// Killed by the window system (as xkill does), the box ends without an
// answer: that is its close, a No, and the game's own display, which is
// fine, is not said to be lost. With a window manager the box is shown in a
// frame of the manager's, and no less a No, even when the game was held
// still while the box came up. A loaded machine may stop the game too late,
// once the box's window exists: that start is ended and the game started
// again, until one is caught in time. Where no zenity is found, SDL has
// nothing to ask again through.
TEST(EndToEnd, ABoxKilledByTheWindowSystemIsANo) {
    constexpr int starts = 20;
    for (const bool windowManager : {false, true}) {
        const char* with = windowManager ? "with a window manager" : "without a window manager";
        AskingSetup setup;
        setup.windowManager = windowManager;
        std::optional<AskingGame> asking;
        for (int start = 1;; ++start) {
            asking.emplace(setup);
            ASSERT_EQ(asking->Managed(), windowManager) << with;
            bool late = false;
            ASSERT_TRUE(asking->HeldUntilTheBoxShows(late)) << with;
            if (!late)
                break;
            ASSERT_LT(start, starts)
                << with << ": in " << starts << " starts the game was never stopped before its box";
        }
        ASSERT_TRUE(asking->Asks()) << with;
        ASSERT_TRUE(WithWindowNamed(asking->Display(), cardQuestion, [](Display* x, Window box) {
            XKillClient(x, box);
            XSync(x, False);
        })) << with;
        const std::optional<int> exitCode = asking->Game().WaitForExit(gameTimeout);
        ASSERT_TRUE(exitCode) << with << ": the game did not end";
        EXPECT_EQ(*exitCode, 1) << with << ReadFile(asking->Output());
        const std::string errors = ReadFile(asking->Errors());
        EXPECT_EQ(errors.find("lost the connection"), std::string::npos) << with << errors;
        EXPECT_TRUE(Contains(errors, answeredNo)) << with << errors;
    }
}

// The processes whose command line holds that text.
std::vector<pid_t> ProcessesRunning(const std::string& text) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit) &&
            Contains(ReadFile(entry.path() / "cmdline"), text))
            found.push_back(std::stoi(name));
    }
    return found;
}

// Where zenity is found (Debian's GNOME desktop depends on it), SDL asks
// once more through it when its own box ended without an answer, and the
// game waits for that answer as for the box's; a quit ends the game and
// zenity with it.
TEST(EndToEnd, WhereZenityIsFoundAKilledBoxIsAskedAgainThroughIt) {
    // Notes what it was asked, then waits, as a person away would. Its PATH
    // is the folder of programs alone, where no sleep is.
    AskingSetup setup;
    setup.zenity = "printf '%s\\n' \"$@\" >\"$0.asked\"\n"
                   "while /bin/sleep 1; do :; done\n";
    AskingGame asking(setup);
    const fs::path zenity = asking.Root() / "programs" / "zenity";
    const fs::path asked = zenity.string() + ".asked";
    ASSERT_TRUE(asking.Asks());
    ASSERT_TRUE(WithWindowNamed(asking.Display(), cardQuestion, [](Display* x, Window box) {
        XKillClient(x, box);
        XSync(x, False);
    }));
    const auto deadline = std::chrono::steady_clock::now() + gameTimeout;
    while (asking.Game().Running() && std::chrono::steady_clock::now() < deadline &&
           !Contains(ReadFile(asked), "--title\n" + cardQuestion + "\n"))
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(Contains(ReadFile(asked), "--title\n" + cardQuestion + "\n"))
        << "zenity was not asked: " << ReadFile(asking.Errors());
    EXPECT_TRUE(Contains(ReadFile(asked), "--question\n"));
    ASSERT_TRUE(asking.Game().Running()) << "the game did not wait for zenity's answer";
    asking.Game().Terminate(SIGTERM);
    EXPECT_EQ(asking.Game().WaitForExit(gameTimeout), 1);
    EXPECT_TRUE(Contains(ReadFile(asking.Errors()), toldToQuit)) << ReadFile(asking.Errors());
    // Its process goes with the game's, as the box's does.
    const auto gone = std::chrono::steady_clock::now() + gameTimeout;
    while (!ProcessesRunning(zenity.string()).empty() && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(ProcessesRunning(zenity.string()).empty()) << "zenity outlived the game";
}

// Clicks the box's Yes: the second of its two buttons, which SDL centres in
// a row below the question's two lines, each line and half a button a line
// of its font high.
bool ClickYes(const std::string& display) {
    bool clicked = false;
    WithWindowNamed(display, cardQuestion, [&](Display* x, Window box) {
        XWindowAttributes shape;
        Window child = 0;
        int left = 0, top = 0;
        if (!XGetWindowAttributes(x, box, &shape) ||
            !XTranslateCoordinates(x, box, DefaultRootWindow(x), 0, 0, &left, &top, &child))
            return;
        const int line = shape.height / 8;
        XTestFakeMotionEvent(x, -1, left + shape.width / 2 + 32 + line,
                             top + shape.height - 2 * line, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
        clicked = true;
    });
    return clicked;
}

// After a Yes the game plays on: the keyboard is its window's again and a
// SIGTERM is its quit once more, which ends it normally.
TEST(EndToEnd, AfterAYesTheGameHasTheKeyboardAndEndsOnAQuit) {
    AskingSetup setup;
    setup.data = "endless";
    AskingGame asking(setup);
    ASSERT_TRUE(asking.Asks());
    ASSERT_TRUE(ClickYes(asking.Display()));
    ASSERT_TRUE(
        WaitForOutput(asking.Game(), asking.Output(), "JAVASCRIPT SAYS : ready", gameTimeout))
        << "Yes did not start the game\n"
        << ReadFile(asking.Output()) << ReadFile(asking.Errors());
    EXPECT_TRUE(asking.BoxGone());
    const XConnection x(asking.Display());
    ASSERT_TRUE(x);
    const Window game = FindWindowNamed(x, "Quorvane");
    ASSERT_TRUE(game);
    Window focus = 0;
    int revert = 0;
    const auto deadline = std::chrono::steady_clock::now() + gameTimeout;
    while ((XGetInputFocus(x, &focus, &revert), focus != game) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(focus, game) << "the keyboard is not the game window's";
    asking.Game().Terminate(SIGTERM);
    EXPECT_EQ(asking.Game().WaitForExit(gameTimeout), 0)
        << "SIGTERM did not end the game after a Yes";
}

// Started with Ctrl+C ignored, as a script's background job is, the game
// leaves it ignored while it asks, as SDL does: after a Ctrl+C the box still
// waits, and its Yes starts the game, which SIGTERM ends as ever.
TEST(EndToEnd, AnIgnoredCtrlCStaysIgnoredWhileTheBoxWaits) {
    AskingSetup setup;
    setup.data = "endless";
    setup.ctrlC = testing::CtrlC::ignored;
    AskingGame asking(setup);
    ASSERT_TRUE(asking.Asks());
    const std::vector<pid_t> processes = ProcessesOf(asking.Executable());
    ASSERT_FALSE(processes.empty());
    for (const pid_t process : processes)
        EXPECT_TRUE(SignalIn(process, "SigIgn", SIGINT)) << "process " << process;
    asking.Game().Terminate(SIGINT);
    // Taken as a quit, the Ctrl+C would have ended the box or the game.
    ASSERT_TRUE(ClickYes(asking.Display())) << "the box went with the Ctrl+C";
    ASSERT_TRUE(
        WaitForOutput(asking.Game(), asking.Output(), "JAVASCRIPT SAYS : ready", gameTimeout))
        << "the game did not go on after the Ctrl+C and a Yes\n"
        << ReadFile(asking.Output()) << ReadFile(asking.Errors());
    asking.Game().Terminate(SIGTERM);
    EXPECT_EQ(asking.Game().WaitForExit(gameTimeout), 0);
}

// Where no display can be opened (none named, as over ssh or in a service),
// SDL would run the game on a driver that shows nothing, until it is
// killed: the game says so and ends with an error instead.
TEST(EndToEnd, WithoutADisplayTheGameSaysSoAndEnds) {
    GameFolder folder(TREL_GAME_PATH, {"good"});
    ASSERT_FALSE(folder.root.empty());
    std::vector<std::string> environment;
    for (const std::string& variable : GameEnvironment(""))
        if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            variable.rfind("SDL_VIDEODRIVER=", 0) != 0)
            environment.push_back(variable);
    const fs::path errors = folder.root / "game.err";
    ChildProcess game({folder.game.string()}, environment, folder.root / "game.out", errors);
    const std::optional<int> exitCode = game.WaitForExit(gameTimeout);
    ASSERT_TRUE(exitCode) << "the game runs where nobody can see it";
    EXPECT_EQ(*exitCode, 1);
    EXPECT_TRUE(Contains(ReadFile(errors), "no display could be opened: DISPLAY is not set"));
}

} // namespace
} // namespace Trel
