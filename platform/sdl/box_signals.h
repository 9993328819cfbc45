#pragma once

// The part of the graphics card's box that runs in a signal handler, or in a
// process the asking thread forks, between its fork and its exec or exit.
// Code reached from there may make only async-signal-safe calls (read,
// write, kill, getpid, getppid, prctl, _exit) and touch only lock-free
// atomics: no malloc, no lock, no stdio, no C++ library call that may take
// one. A handler may run on any thread, between any two instructions of the
// code it interrupts; a forked child has only the thread that forked it, and
// a lock another thread held at the fork stays held there for ever.

#include <csignal>
#include <unistd.h>

namespace Trel::platform {

// Neither end blocks: a signal handler must never wait on a full pipe, and
// the reader drains what is there.
class ReportPipe {
  public:
    ReportPipe();
    ~ReportPipe();
    ReportPipe(const ReportPipe&) = delete;
    ReportPipe& operator=(const ReportPipe&) = delete;

    bool Open() const { return ends_[0] >= 0; }
    int ReadEnd() const { return ends_[0]; }
    int WriteEnd() const { return ends_[1]; }
    // Whatever was written, taken; false when nothing was.
    template <typename T> bool Drain(T& last) {
        bool any = false;
        for (T value; read(ends_[0], &value, sizeof value) == sizeof value;) {
            last = value;
            any = true;
        }
        return any;
    }

  private:
    int ends_[2];
};

// What the handlers and the box's process tell the asking. The pipes are
// never closed: a handler that has read a descriptor writes to it a moment
// later, when another could have taken its number.
struct BoxReports {
    ReportPipe boxes;  // the id of each process the asking thread forks
    ReportPipe quits;  // a byte for each quit signal
    ReportPipe losses; // a byte from a forked process whose display connection was lost
};
BoxReports& TheBoxReports();

// From now on, a process the calling thread forks writes its id to boxes,
// and is killed when that thread ends; a quit signal caught by CatchQuits
// is written to quits. Anything left from an earlier asking is dropped.
void StartBoxReports();

// Once this returns, no handler writes to quits any more, and a fork is no
// longer reported. A handler still on its way in passes its signal on to
// the one in place, so the handlers CatchQuits replaced must be back first.
void StopBoxReports();

// Makes that signal a quit written to quits, keeping what it did in saved;
// false, and nothing changed, where it was ignored: a signal a script's
// caller chose to ignore stays ignored.
bool CatchQuits(int signal, struct sigaction& saved);

} // namespace Trel::platform
