#include "platform/sdl/box_signals.h"

#include "platform/sdl/display_errors.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace Trel::platform {

namespace {

std::atomic<pid_t> askingGame{0};      // the game's process while it asks, else 0
std::atomic<pthread_t> askingThread{}; // the thread that asks
std::atomic<int> boxReports{-1};       // where the box's process writes its pid
std::atomic<int> quitReports{-1};      // where a quit signal wakes the watch
std::atomic<int> quitsInFlight{0};     // quit handlers between their start and their write
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<pthread_t>::is_always_lock_free);

// Runs in every process forked while the game asks. On X, SDL draws the box
// in a process it forks from the asking thread, then waits for that process;
// a fork of any other thread is not the box.
void OnForkInChild() {
    const pid_t game = askingGame.load();
    if (game == 0 || !pthread_equal(pthread_self(), askingThread.load()))
        return;
    // The box must not outlive the game, however the game ends (SIGKILL, or
    // the X error handler's _exit): it goes with the thread that forked it,
    // the main thread, which lives as long as the game.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The game may have ended before that took hold.
    if (getppid() != game)
        _exit(1);
    const pid_t self = getpid();
    (void)!write(boxReports.load(), &self, sizeof self);
}

// The box's process inherits this handler too: a Ctrl+C at a terminal, which
// reaches both, is reported once or twice, and only the watch ends the box.
void OnQuitSignal(int signal) {
    ++quitsInFlight;
    const int saved = errno;
    if (askingGame.load() != 0) {
        const char quit = 1;
        (void)!write(quitReports.load(), &quit, 1);
    } else {
        // Entered on another thread of the game's as the asking ended: the
        // answer may be taken already, and the quit would be lost. The
        // handlers the game had are back by now, and have it.
        kill(getpid(), signal);
    }
    errno = saved;
    --quitsInFlight;
}

} // namespace

ReportPipe::ReportPipe() {
    if (pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0)
        ends_[0] = ends_[1] = -1;
}

ReportPipe::~ReportPipe() {
    for (const int end : ends_)
        if (end >= 0)
            close(end);
}

BoxReports& TheBoxReports() {
    static BoxReports reports;
    return reports;
}

void StartBoxReports() {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, OnForkInChild); });
    BoxReports& reports = TheBoxReports();
    pid_t stale = 0;
    char staleQuit = 0, staleLoss = 0;
    reports.boxes.Drain(stale);
    reports.quits.Drain(staleQuit);
    reports.losses.Drain(staleLoss);
    boxReports = reports.boxes.WriteEnd();
    quitReports = reports.quits.WriteEnd();
    ReportForkedConnectionLossTo(reports.losses.WriteEnd());
    askingThread = pthread_self();
    askingGame = getpid();
}

void StopBoxReports() {
    askingGame = 0;
    while (quitsInFlight.load() > 0)
        sched_yield();
}

bool CatchQuits(int signal, struct sigaction& saved) {
    if (sigaction(signal, nullptr, &saved) != 0 ||
        (!(saved.sa_flags & SA_SIGINFO) && saved.sa_handler == SIG_IGN))
        return false;
    struct sigaction quit = {};
    quit.sa_handler = OnQuitSignal;
    quit.sa_flags = SA_RESTART;
    sigemptyset(&quit.sa_mask);
    return sigaction(signal, &quit, nullptr) == 0;
}

} // namespace Trel::platform
