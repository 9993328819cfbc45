#include <cstdlib>

namespace {

// Sound in the tests goes to OpenAL Soft's null device, which mixes in real
// time and plays nothing, unless a test's process was given another. OpenAL
// reads this once, at its first call, so it is set before main.
const bool nullAudioDevice = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

} // namespace
