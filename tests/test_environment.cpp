#include "processor_share.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace Trel::testing {
namespace {

bool Named(const char* assignment, const char* prefix) {
    return std::strncmp(assignment, prefix, std::strlen(prefix)) == 0;
}

// No verdict depends on the environment the suite was started from.
// - A desktop's session (its Wayland display, its bus, its XDG folders)
//   would have a game a test starts reach the person's session, or show a
//   box that SDL asks through zenity on their desktop instead of on the
//   test's X server.
// - SDL's variables choose its video and sound drivers (a Wayland desktop's
//   SDL_VIDEODRIVER=wayland finds no Wayland under the test's X server) and
//   change how it works; the tests draw on X and play no sound through SDL.
// - Mesa's and the GL loader's choose another renderer, or indirect GL
//   (LIBGL_ALWAYS_INDIRECT, which guides to X forwarding have people
//   export, gets GL 1.4 from the X server).
// - OpenAL Soft plays to its null device, which mixes in real time and
//   needs no sound service; a backend the person named (pulse, alsa) may be
//   missing here.
// A test process started by a test keeps what that test gave it, such as
// another OpenAL backend.
constexpr const char* givenBySuite = "TREL_TEST_ENVIRONMENT_SET";

void SetTheSuitesOwnEnvironment() {
    if (std::getenv(givenBySuite))
        return;
    std::vector<std::string> names = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                      "DBUS_SESSION_BUS_ADDRESS"};
    for (char** each = environ; *each; ++each)
        for (const char* prefix :
             {"XDG_", "SDL_", "LIBGL_", "MESA_", "GALLIUM_", "__GLX_", "__EGL_"})
            if (Named(*each, prefix))
                names.emplace_back(*each, std::strcspn(*each, "="));
    for (const std::string& name : names)
        unsetenv(name.c_str());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    // What the tests and the games they start compile is kept in the build
    // tree, not in the user's own cache.
    setenv("XDG_CACHE_HOME", TREL_TEST_CACHE_DIR, 1);
    setenv(givenBySuite, "1", 1);
}

// The test process runs games of its own, which pin its main thread, beside
// the test processes run with it: it takes a share of the processors. Both
// this and the environment come before any other file's initialisation,
// several of which read the processors they may run on, or the environment.
struct SuiteSetUp {
    SuiteSetUp() {
        SetTheSuitesOwnEnvironment();
        sched_setaffinity(0, sizeof share.Mask(), &share.Mask());
    }
    ProcessorShare share;
};
[[gnu::init_priority(101)]] SuiteSetUp suiteSetUp;

} // namespace
} // namespace Trel::testing
