#include "child_process.h"
#include "data_folder.h"
#include "processor_share.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

extern char** environ;

namespace Trel {
namespace {

using namespace std::chrono_literals;

// Passes as the suite runs it anywhere; it counts when the test below starts
// it from a desktop, where it fails if a variable of the desktop's session
// reaches the tests or the games they start.
TEST(SuiteEnvironment, NothingOfTheDesktopsSessionReachesATest) {
    for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS"})
        EXPECT_EQ(std::getenv(name), nullptr) << name;
    // The cache is the suite's own, in the build tree.
    for (char** each = environ; *each; ++each) {
        if (std::strncmp(*each, "XDG_", 4) == 0) {
            EXPECT_EQ(std::strncmp(*each, "XDG_CACHE_HOME=", 15), 0) << *each;
        }
    }
}

// The whole suite runs the same from a Wayland desktop: its session, SDL's
// drivers and OpenAL's backend named there, none of them on this machine,
// indirect GL as over X forwarding, and a zenity first on the PATH that
// never answers. Some of the tests that
// would fail run again in such an environment: a window drawn with GL, the
// sound device, and the one above.
TEST(SuiteEnvironment, ADesktopsVariablesChangeNoVerdict) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server";
    testing::TempDataFolder scratch;
    const std::filesystem::path programs = scratch.exeFolder / "programs";
    std::filesystem::create_directories(programs);
    const std::filesystem::path asked = scratch.exeFolder / "zenity-was-asked";
    const std::filesystem::path zenity = programs / "zenity";
    std::ofstream(zenity) << "#!/bin/sh\n: > '" << asked.string() << "'\nexec /bin/sleep 3600\n";
    std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string runtime = (scratch.exeFolder / "runtime").string();
    const std::vector<std::string> desktop = {
        "SDL_VIDEODRIVER=wayland",
        "SDL_AUDIODRIVER=pipewire",
        "ALSOFT_DRIVERS=pulse",
        "LIBGL_ALWAYS_INDIRECT=1",
        "XDG_SESSION_TYPE=wayland",
        "XDG_CURRENT_DESKTOP=GNOME",
        "XDG_RUNTIME_DIR=" + runtime,
        "WAYLAND_DISPLAY=wayland-trel-none",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus",
        "PATH=" + programs.string() + ":" + (path ? path : "/usr/bin:/bin"),
    };
    const char* tests =
        "SuiteEnvironment.NothingOfTheDesktopsSessionReachesATest:"
        "GLDevice.AdditiveBlendAddsAndAlphaBlendMixes:"
        "SoundDevice.ItsThreadsRunOnEveryProcessorOpenedOrResumedFromThePinnedThread";
    // The variables a run of the suite would have been started with, not
    // those this process was given.
    std::vector<std::string> environment;
    for (const std::string& variable : testing::EnvironmentWith(desktop))
        if (variable.rfind("TREL_TEST_ENVIRONMENT_SET=", 0) != 0)
            environment.push_back(variable);
    // Generous: only a hang would outlast it.
    const std::optional<testing::ProgramResult> ran =
        testing::RunProgram({"/proc/self/exe", std::string("--gtest_filter=") + tests}, environment,
                            scratch.exeFolder, 600s);
    ASSERT_TRUE(ran) << "the tests did not end";
    EXPECT_EQ(ran->exitCode, 0) << ran->output;
    EXPECT_NE(ran->output.find("[  PASSED  ] 3 tests."), std::string::npos) << ran->output;
    EXPECT_FALSE(std::filesystem::exists(asked)) << "zenity was asked";
}

int FirstOf(const cpu_set_t& mask) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask))
            return cpu;
    return -1;
}

// Games side by side pin their main threads to different processors: the
// shares held at once begin at different ones, each keeps at least half of
// the processors, and a share given back goes to the next taker.
TEST(SuiteEnvironment, SharesHeldAtOnceBeginAtDifferentProcessors) {
    const int all = CPU_COUNT(&testing::StartingProcessors());
    if (all < 3)
        GTEST_SKIP() << "too few processors to share";
    testing::TempDataFolder scratch;
    const std::filesystem::path folder = scratch.exeFolder / "shares";
    auto first = std::make_unique<testing::ProcessorShare>(folder);
    const testing::ProcessorShare second(folder);
    const int firstStarts = FirstOf(first->Mask());
    EXPECT_EQ(firstStarts, FirstOf(testing::StartingProcessors()));
    EXPECT_NE(FirstOf(second.Mask()), firstStarts);
    for (const cpu_set_t* mask : {&first->Mask(), &second.Mask()}) {
        EXPECT_GE(2 * CPU_COUNT(mask), all);
        cpu_set_t outside;
        CPU_XOR(&outside, mask, &testing::StartingProcessors());
        CPU_AND(&outside, &outside, mask);
        EXPECT_EQ(CPU_COUNT(&outside), 0);
    }
    first.reset();
    EXPECT_EQ(FirstOf(testing::ProcessorShare(folder).Mask()), firstStarts);
}

} // namespace
} // namespace Trel
