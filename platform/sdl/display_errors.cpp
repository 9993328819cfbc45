#include "platform/sdl/display_errors.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace Trel::platform {

namespace {

[[noreturn]] void EndProcess() {
    // What the game printed before the loss is still worth having.
    std::cout.flush();
    std::fflush(nullptr);
    _exit(1);
}

int OnConnectionLost(Display* display) {
    const char* name = display ? DisplayString(display) : nullptr;
    std::fprintf(stderr, "%s: lost the connection to the X display %s\n",
                 program_invocation_short_name, name ? name : "");
    EndProcess();
}

int OnProtocolError(Display* display, XErrorEvent* error) {
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: X protocol error %d (%s) in request %d.%d\n",
                 program_invocation_short_name, error->error_code, text, error->request_code,
                 error->minor_code);
    EndProcess();
}

} // namespace

void EndProcessOnDisplayErrors() {
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnProtocolError);
}

} // namespace Trel::platform
