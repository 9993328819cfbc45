#include <cstdlib>

namespace {

// Sound in the tests goes to OpenAL Soft's null device, which mixes in real
// time and plays nothing, unless a test's process was given another. OpenAL
// reads this once, at its first call, so it is set before main.
const bool nullAudioDevice = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

// What the tests and the games they start compile is kept in the build tree,
// not in the user's own cache.
const bool testCache = [] { return setenv("XDG_CACHE_HOME", TREL_TEST_CACHE_DIR, 1) == 0; }();

} // namespace
