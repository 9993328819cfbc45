// stray-signals: preloaded into a process (LD_PRELOAD), it notes every
// signal, or probe (signal 0), that the process sends to an id no process
// holds any more, one "kill(ID, SIGNAL)" line each, in the file that
// TREL_STRAY_SIGNALS names. Such an id has been given back to the kernel,
// which may hand it to a new process at any time: the next signal to it
// could reach a stranger. A process that signals only what is still its
// own writes nothing there.
//
// The processes that one starts are left alone: the library leaves their
// environment as it loads.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using Send = int (*)(pid_t, int);
Send realKill = nullptr;
Send realKillpg = nullptr;
int notes = -1;

// Without stdio or allocation: a shell may send signals from its own
// signal handlers.
void NoteStray(long id, int signal) {
    if (notes < 0 || errno != ESRCH)
        return;
    const int saved = errno;
    // Room for the longest numbers, and for what follows each.
    char line[64] = "kill(";
    char* end = std::to_chars(line + 5, line + 30, id).ptr;
    end = std::copy_n(", ", 2, end);
    end = std::to_chars(end, line + 60, signal).ptr;
    end = std::copy_n(")\n", 2, end);
    if (write(notes, line, end - line) < 0) {
        // Nothing more to do: the test reading the file then misses a line.
    }
    errno = saved;
}

} // namespace

extern "C" {

// Edits the environment itself: a shell brings its own unsetenv, which
// knows nothing before the shell has started.
__attribute__((constructor)) static void LeaveTheChildren() {
    realKill = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "kill"));
    realKillpg = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "killpg"));
    if (const char* path = std::getenv("TREL_STRAY_SIGNALS"))
        notes = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    char** kept = environ;
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0)
            *kept++ = *variable;
    }
    *kept = nullptr;
}

int kill(pid_t id, int signal) noexcept {
    const int result = realKill(id, signal);
    if (result != 0)
        NoteStray(id, signal);
    return result;
}

// The C library's killpg does not go through kill above.
int killpg(pid_t group, int signal) noexcept {
    const int result = realKillpg(group, signal);
    if (result != 0)
        NoteStray(-static_cast<long>(group), signal);
    return result;
}

} // extern "C"
