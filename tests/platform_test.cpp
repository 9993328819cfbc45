#include "platform/affinity.h"
#include "platform/console_output.h"
#include "platform/module_path.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <thread>

namespace Trel::platform {
namespace {

TEST(ModulePath, FolderOfTheExecutable) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/opt/game/quorvane", "/opt/game"},
        {"/quorvane", "/"},
        {"C:\\game.exe", "C:\\"},
        {"C:\\Games\\Quorvane\\game.exe", "C:\\Games\\Quorvane"},
        {"C:", "C:"},
        {"quorvane", ""},
        {"a/b\\c", "a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderOfModulePath(c.path), c.folder) << c.path;
}

TEST(ModulePath, ExecutablePathIsAbsolute) {
    const std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
}

TEST(ConsoleColours, WindowsAttributesBecomeAnsi) {
    const struct {
        uint8_t attribute;
        const char* ansi;
    } cases[] = {
        {7, "\x1b[0m"},
        {4, "\x1b[0;31;40m"},           // red on black
        {1, "\x1b[0;34;40m"},           // blue on black
        {15 + 16 * 4, "\x1b[0;97;41m"}, // bright white on red
        {11 + 16 * 3, "\x1b[0;96;46m"}, // light aqua on aqua
        {14 + 16 * 6, "\x1b[0;93;43m"}, // light yellow on dark yellow
    };
    for (const auto& c : cases) {
        char buffer[32];
        EXPECT_EQ(AnsiForAttribute(c.attribute, buffer), c.ansi) << int(c.attribute);
    }
}

int ProcessorsOfThisThread() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    return pthread_getaffinity_np(pthread_self(), sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 0;
}
// Read before any test: a game run in this process pins its main thread.
cpu_set_t ReadStartingProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    sched_getaffinity(0, sizeof mask, &mask);
    return mask;
}
const cpu_set_t startingProcessors = ReadStartingProcessors();

// Once any thread has pinned itself, starting threads unpinned frees them
// and then gives the caller back its own mask: a caller that never pinned
// itself is not pinned by another thread's pin.
TEST(Affinity, StartingThreadsUnpinnedLeavesTheCallersOwnProcessors) {
    const int all = CPU_COUNT(&startingProcessors);
    if (all < 2)
        GTEST_SKIP() << "one processor: no other to run on";
    std::thread([] { PinToFirstProcessor(); }).join();
    for (const bool callerPinned : {false, true}) {
        int inside = 0, before = 0, after = 0;
        std::thread([&] {
            pthread_setaffinity_np(pthread_self(), sizeof startingProcessors, &startingProcessors);
            if (callerPinned)
                PinToFirstProcessor();
            before = ProcessorsOfThisThread();
            SpawnUnpinned([&] { inside = ProcessorsOfThisThread(); });
            after = ProcessorsOfThisThread();
        }).join();
        EXPECT_EQ(before, callerPinned ? 1 : all) << "pinned: " << callerPinned;
        EXPECT_EQ(inside, all) << "pinned: " << callerPinned;
        EXPECT_EQ(after, before) << "pinned: " << callerPinned;
    }
}

TEST(Affinity, TheCallerIsPinnedAgainWhenStartingThreadsThrows) {
    PinToFirstProcessor();
    EXPECT_THROW(SpawnUnpinned([] { throw std::runtime_error("no thread"); }), std::runtime_error);
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    EXPECT_EQ(CPU_COUNT(&mask), 1);
}

} // namespace
} // namespace Trel::platform
