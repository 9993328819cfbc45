#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// No test depends on the desktop session it was started from: a game a test
// starts would otherwise reach the person's session bus, or show a box that
// SDL asks through zenity on their Wayland desktop instead of the test's X
// server. Cleared before anything reads them; the cache is set again below.
const bool noSession = [] {
    std::vector<std::string> names = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                      "DBUS_SESSION_BUS_ADDRESS"};
    for (char** each = environ; *each; ++each)
        if (std::strncmp(*each, "XDG_", 4) == 0)
            names.emplace_back(*each, std::strcspn(*each, "="));
    for (const std::string& name : names)
        unsetenv(name.c_str());
    return true;
}();

// Sound in the tests goes to OpenAL Soft's null device, which mixes in real
// time and plays nothing, unless a test's process was given another. OpenAL
// reads this once, at its first call, so it is set before main.
const bool nullAudioDevice = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

// What the tests and the games they start compile is kept in the build tree,
// not in the user's own cache.
const bool testCache = [] { return setenv("XDG_CACHE_HOME", TREL_TEST_CACHE_DIR, 1) == 0; }();

} // namespace
