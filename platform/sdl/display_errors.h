#pragma once

namespace Trel::platform {

// From now on a lost X display, or an X protocol error, prints one line on
// the error output and ends the process at once with status 1. Nothing else
// runs after it: no destructor, no exit handler, no call into the display,
// which may be gone or may never answer. Also ignores SIGPIPE, which a write
// to a lost display would raise first. Install before the video starts, so
// that SDL's own handler passes protocol errors on to this one.
void EndProcessOnDisplayErrors();

// Where a process forked from the game writes one byte when it loses its
// own connection: the window system ended that process (the graphics
// card's box, killed as xkill does). Before the first call, nowhere; the
// descriptor must stay open from then on, as a fork may write to it at any
// time.
void ReportForkedConnectionLossTo(int descriptor);

} // namespace Trel::platform
