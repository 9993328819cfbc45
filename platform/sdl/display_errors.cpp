#include "platform/sdl/display_errors.h"

#include <X11/Xlib.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace Trel::platform {

namespace {

// The process that installed the handlers. A process forked from it (the
// graphics card's box) inherits them, but its connection is its own: that
// the window system ended it says nothing of the game's display.
pid_t game = 0;
// Read in the handler, where only a lock-free atomic may be touched.
std::atomic<int> forkedLossReport{-1};
static_assert(std::atomic<int>::is_always_lock_free);

[[noreturn]] void EndProcess() {
    // What the game printed before the loss is still worth having.
    std::cout.flush();
    std::fflush(nullptr);
    _exit(1);
}

int OnConnectionLost(Display* display) {
    if (getpid() != game) {
        const char lost = 1;
        if (const int report = forkedLossReport.load(); report >= 0)
            (void)!write(report, &lost, 1);
        _exit(1);
    }
    const char* name = display ? DisplayString(display) : nullptr;
    std::fprintf(stderr, "%s: lost the connection to the X display %s\n",
                 program_invocation_short_name, name ? name : "");
    EndProcess();
}

int OnProtocolError(Display* display, XErrorEvent* error) {
    if (getpid() != game)
        _exit(1);
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: X protocol error %d (%s) in request %d.%d\n",
                 program_invocation_short_name, error->error_code, text, error->request_code,
                 error->minor_code);
    EndProcess();
}

} // namespace

void EndProcessOnDisplayErrors() {
    // A write to a display that has gone would otherwise end the process by
    // SIGPIPE, silently and with status 141, before Xlib can call the handler.
    std::signal(SIGPIPE, SIG_IGN);
    game = getpid();
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnProtocolError);
}

void ReportForkedConnectionLossTo(int descriptor) {
    forkedLossReport = descriptor;
}

} // namespace Trel::platform
