// wall-clock-step: preloaded into a process (LD_PRELOAD), it sets that
// process's wall clock back an hour at every read, as a time step would. A
// script that times its waits on the wall clock then never sees them run
// out. It steps at every read, not once, since how often a script reads
// the clock before the wait that matters is its own affair.
//
// The processes that one starts read the true clock: the library leaves
// their environment as it loads.
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr time_t hour = 3600;
time_t back = 0;

} // namespace

extern "C" {

// Edits the environment itself: a shell brings its own unsetenv, which
// knows nothing before the shell has started.
__attribute__((constructor)) static void LeaveTheChildren() {
    char** kept = environ;
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0)
            *kept++ = *variable;
    }
    *kept = nullptr;
}

int gettimeofday(struct timeval* tv, void* tz) noexcept {
    using Real = int (*)(struct timeval*, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gettimeofday"));
    const int result = real(tv, tz);
    if (result == 0)
        tv->tv_sec -= back += hour;
    return result;
}

int clock_gettime(clockid_t clock, struct timespec* ts) noexcept {
    using Real = int (*)(clockid_t, struct timespec*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, ts);
    if (result == 0 && clock == CLOCK_REALTIME)
        ts->tv_sec -= back += hour;
    return result;
}

} // extern "C"
