#include "platform/sdl/sdl_message_box.h"

#include "platform/sdl/box_signals.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Trel::platform {

namespace {

// The box's process, held by a descriptor of its own: once SDL has reaped
// it, its pid may name another process, which a signal by pid would reach.
class BoxProcess {
  public:
    BoxProcess() = default;
    ~BoxProcess() { Forget(); }
    BoxProcess(const BoxProcess&) = delete;
    BoxProcess& operator=(const BoxProcess&) = delete;

    // Takes the process of that pid, if it is still a child of the game's.
    void Take(pid_t pid) {
        Forget();
        // By the system call: glibc 2.36 declares its wrappers for C++ without
        // C linkage.
        const int taken = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (taken < 0)
            return;
        // P_PIDFD, which glibc 2.36 does not name yet.
        constexpr auto byDescriptor = static_cast<idtype_t>(3);
        siginfo_t state = {};
        if (waitid(byDescriptor, static_cast<id_t>(taken), &state, WEXITED | WNOHANG | WNOWAIT) !=
            0) {
            close(taken); // not the game's: the box had gone before it was taken
            return;
        }
        descriptor_ = taken;
    }
    bool Known() const { return descriptor_ >= 0; }
    void End() {
        if (Known())
            syscall(SYS_pidfd_send_signal, descriptor_, SIGKILL, nullptr, 0);
        Forget();
    }

  private:
    void Forget() {
        if (descriptor_ >= 0)
            close(descriptor_);
        descriptor_ = -1;
    }
    int descriptor_ = -1;
};

// A close of the game's window, seen in SDL's event queue, which nobody
// takes while the main thread waits in SDL. The events stay where they are:
// after a Yes, the game handles them as ever.
struct CloseWatch {
    Display* display = nullptr;
    Window window = 0;
    Atom protocols = None;
    Atom deleteWindow = None;
    bool seen = false;

    static Bool Record(Display*, XEvent* event, XPointer arg) {
        auto* watch = reinterpret_cast<CloseWatch*>(arg);
        const XClientMessageEvent& message = event->xclient;
        if (event->type == ClientMessage && message.window == watch->window &&
            message.message_type == watch->protocols && message.format == 32 &&
            static_cast<Atom>(message.data.l[0]) == watch->deleteWindow)
            watch->seen = true;
        return False;
    }
    // Reads what the X server has sent; Xlib's lock, which SDL turned on,
    // lets this thread share SDL's connection.
    bool Check() {
        XEvent unused;
        XCheckIfEvent(display, &unused, Record, reinterpret_cast<XPointer>(this));
        return seen;
    }
};

// Gives the box the keyboard once it is shown: SDL maps it raised but never
// focuses it, so with no window manager the keys would stay with the
// full-screen game window. Its own connection, through XCB, answers an
// error (a box gone before its focus) as a value, where on an Xlib one the
// engine's handler would end the game.
class BoxFocus {
  public:
    explicit BoxFocus(const std::string& caption) : caption_(caption) {
        int screen = 0;
        connection_ = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(connection_)) {
            Disconnect();
            return;
        }
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (; roots.rem > 0 && screen > 0; --screen)
            xcb_screen_next(&roots);
        root_ = roots.data ? roots.data->root : XCB_NONE;
        // Checked, so that every window made after this, the box's among
        // them, is told of.
        const uint32_t told = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (!root_ || !Succeeded(xcb_change_window_attributes_checked(connection_, root_,
                                                                      XCB_CW_EVENT_MASK, &told)))
            Disconnect();
    }
    ~BoxFocus() { Disconnect(); }
    BoxFocus(const BoxFocus&) = delete;
    BoxFocus& operator=(const BoxFocus&) = delete;

    // What to wait on; -1 once there is nothing more to hear.
    int Descriptor() const {
        return connection_ && !xcb_connection_has_error(connection_)
                   ? xcb_get_file_descriptor(connection_)
                   : -1;
    }

    // Takes what the server told of. Without a connection (no display the
    // box could be on) there is nothing to take.
    void Handle() {
        if (!connection_)
            return;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // With a window manager the box moves into a frame of its
                // own, from where only its own events still come.
                const uint32_t told = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(
                    connection_, reinterpret_cast<xcb_create_notify_event_t*>(event)->window,
                    XCB_CW_EVENT_MASK, &told);
                xcb_flush(connection_);
            } else if (type == XCB_MAP_NOTIFY) {
                Shown(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            }
            std::free(event);
        }
    }

    // Whether the box has been on the screen.
    bool Shown() const { return box_ != XCB_NONE; }

    // Gives the keyboard back to where it was before the box, unless a
    // window manager has placed it since.
    void Return() {
        if (!focused_)
            return;
        const xcb_window_t now = Focus();
        if (now == box_ || now == XCB_NONE || now == XCB_INPUT_FOCUS_POINTER_ROOT || now == root_)
            Succeeded(xcb_set_input_focus_checked(connection_, previousRevert_, previous_,
                                                  XCB_CURRENT_TIME));
    }

  private:
    // A window was mapped: maybe the box, maybe the frame that makes it
    // viewable, which a window must be to take the focus.
    void Shown(xcb_window_t window) {
        if (focused_)
            return;
        if (!box_ && Title(window) == caption_)
            box_ = window;
        if (!box_)
            return;
        auto* was =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        if (!was)
            return;
        previous_ = was->focus;
        previousRevert_ = was->revert_to;
        std::free(was);
        focused_ = Succeeded(xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_PARENT, box_,
                                                         XCB_CURRENT_TIME));
    }

    std::string Title(xcb_window_t window) {
        auto* reply =
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr);
        if (!reply)
            return "";
        std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return title;
    }

    xcb_window_t Focus() {
        auto* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return focus;
    }

    bool Succeeded(xcb_void_cookie_t request) {
        xcb_generic_error_t* error = xcb_request_check(connection_, request);
        std::free(error);
        return !error;
    }

    void Disconnect() {
        if (connection_)
            xcb_disconnect(connection_);
        connection_ = nullptr;
    }

    std::string caption_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t box_ = XCB_NONE;
    bool focused_ = false;
    xcb_window_t previous_ = XCB_NONE;
    uint8_t previousRevert_ = XCB_INPUT_FOCUS_NONE;
};

// Watches over one asking from a thread of its own, which makes no SDL
// call: a quit (SIGTERM, SIGINT, a close of the game's window) ends the
// box's process, so that SDL returns, and is a quit, not an answer.
class AskingWatch {
  public:
    AskingWatch(SDL_Window* game, const std::string& caption) : focus_(caption) {
        const BoxReports& reports = TheBoxReports();
        if (!reports.boxes.Open() || !reports.quits.Open() || !reports.losses.Open() ||
            !stop_.Open())
            return;
        SDL_SysWMinfo native;
        SDL_VERSION(&native.version);
        if (game && SDL_GetWindowWMInfo(game, &native) && native.subsystem == SDL_SYSWM_X11) {
            close_.display = native.info.x11.display;
            close_.window = native.info.x11.window;
            close_.protocols = XInternAtom(close_.display, "WM_PROTOCOLS", False);
            close_.deleteWindow = XInternAtom(close_.display, "WM_DELETE_WINDOW", False);
        }
        StartBoxReports();
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            StopBoxReports();
            return;
        }
        // Only with the watch running, which is what ends the box on a quit.
        termHandled_ = CatchQuits(SIGTERM, savedTerm_);
        intHandled_ = CatchQuits(SIGINT, savedInt_);
    }

    // Once SDL has returned; true when a quit came while it asked.
    bool Stop() {
        if (!thread_.joinable())
            return false;
        // Each step needs the ones before it. First a quit from here on is
        // SDL's again: the handlers the game had go back, so that one of the
        // asking's still on its way in has them to pass its quit on to.
        RestoreQuitHandlers();
        // Then no handler writes a quit any more: every quit the asking
        // caught is in the pipe, or taken by the watch.
        StopBoxReports();
        // Then the watch ends; what it took and what it left in the pipes
        // are this thread's alone to read.
        EndWatch();
        char signalled = 0;
        quit_ = TheBoxReports().quits.Drain(signalled) || quit_;
        // Written before the box's process ended, so before SDL returned.
        char lost = 0;
        boxLost_ = TheBoxReports().losses.Drain(lost);
        // Last, as the focus's connection is no longer the watch's.
        focus_.Return();
        return quit_;
    }
    ~AskingWatch() { Stop(); }
    AskingWatch(const AskingWatch&) = delete;
    AskingWatch& operator=(const AskingWatch&) = delete;

    // Whether the box was on the screen, or lost its connection to it (the
    // window system ended it, which a window manager's frame can hide from
    // the focus's watch); read once stopped.
    bool BoxShownOrDisconnected() const { return focus_.Shown() || boxLost_; }

  private:
    void RestoreQuitHandlers() {
        if (termHandled_)
            sigaction(SIGTERM, &savedTerm_, nullptr);
        if (intHandled_)
            sigaction(SIGINT, &savedInt_, nullptr);
    }

    void EndWatch() {
        const char stop = 1;
        (void)!write(stop_.WriteEnd(), &stop, 1);
        thread_.join();
    }

    void Run() {
        BoxReports& reports = TheBoxReports();
        // Until the box's process exists, this thread takes no lock (Xlib's,
        // malloc's) that the process, forked from the asking thread, could
        // find held for ever; polling and reading pipes take none.
        bool forked = false;
        for (bool stopping = false; !stopping;) {
            enum { stop, quits, boxes, focus, closes };
            pollfd waits[] = {
                {stop_.ReadEnd(), POLLIN, 0},
                {reports.quits.ReadEnd(), POLLIN, 0},
                {reports.boxes.ReadEnd(), POLLIN, 0},
                {forked ? focus_.Descriptor() : -1, POLLIN, 0},
                {forked && close_.display ? ConnectionNumber(close_.display) : -1, POLLIN, 0}};
            if (poll(waits, std::size(waits), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            char signalled = 0;
            stopping = waits[stop].revents != 0;
            quit_ = reports.quits.Drain(signalled) || quit_;
            pid_t reported = 0;
            if (reports.boxes.Drain(reported)) {
                box_.Take(reported);
                // A close of the game's window before now is still queued.
                quit_ = (close_.display && close_.Check()) || quit_;
                if (!forked)
                    focus_.Handle();
                forked = true;
            }
            if (waits[focus].revents)
                focus_.Handle();
            if (waits[closes].revents)
                quit_ = close_.Check() || quit_;
            // A box forked on a loaded machine may come after the quit.
            if (quit_)
                box_.End();
        }
    }

    ReportPipe stop_;
    BoxFocus focus_;
    CloseWatch close_;
    struct sigaction savedTerm_ = {}, savedInt_ = {};
    bool termHandled_ = false, intHandled_ = false;
    std::thread thread_;
    // The last process the asking thread forked: the one SDL waits on.
    BoxProcess box_;
    bool quit_ = false;
    bool boxLost_ = false;
};

// Whether any of SDL's boxes could be shown: its own is drawn on the X
// display, and zenity, which SDL asks through where that fails, on an X or a
// Wayland one. A Wayland display is a socket, at its own path or in the
// session's runtime folder; a name left from a session that has gone names
// none.
bool ADisplayExists() {
    if (const char* x = std::getenv("DISPLAY"); x && *x)
        return true;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland)
        return false;
    std::string path = wayland;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

Answer AskInSdlBox(SDL_Window* game, const std::string& caption, const std::string& text) {
    // With no display there is nowhere to ask, and the game goes on,
    // as where any box cannot be shown. SDL would still run zenity, which,
    // unable to open a display, ends as a box closed unanswered ends: a No
    // that nobody gave.
    if (!ADisplayExists())
        return Answer::yes;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "No"},
        {0, 1, "Yes"},
    };
    const SDL_MessageBoxData box = {
        SDL_MESSAGEBOX_WARNING, nullptr, caption.c_str(), text.c_str(), 2, buttons, nullptr};
    AskingWatch watch(game, caption);
    // A quit that came before the watch took over became SDL's quit event,
    // which nobody reads while the box waits: a quit before any box.
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT)) {
        watch.Stop();
        return Answer::quit;
    }
    int pressed = -1;
    const bool failed = SDL_ShowMessageBox(&box, &pressed) != 0;
    if (watch.Stop())
        return Answer::quit;
    // A box that was shown and ended without an answer (the window system
    // killed it) was closed; one that could not be shown at all (no X fonts,
    // say) lets the game go on.
    if (failed)
        return watch.BoxShownOrDisconnected() ? Answer::no : Answer::yes;
    return pressed == 1 ? Answer::yes : Answer::no;
}

} // namespace Trel::platform
