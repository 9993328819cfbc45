#include "platform/message_box.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace Trel::platform {

namespace {

using namespace std::chrono_literals;

std::mutex answererMutex;
YesNoAnswerer answerer;

// One asking of the box, shared with the thread that waits on it: a thread
// given up on may outlive the caller.
struct Asking {
    std::string caption;
    std::string text;
    std::atomic<pid_t> thread{0};
    std::atomic<bool> done{false};
    bool yes = false;
};

void Ask(Asking& asking) {
    asking.thread = gettid();
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "No"},
        {0, 1, "Yes"},
    };
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING,
                                    nullptr,
                                    asking.caption.c_str(),
                                    asking.text.c_str(),
                                    2,
                                    buttons,
                                    nullptr};
    int pressed = -1;
    // A box that cannot be shown (no X fonts, say) lets the game go on.
    asking.yes = SDL_ShowMessageBox(&box, &pressed) != 0 || pressed == 1;
    asking.done = true;
}

// A quit asked of the game: SIGTERM or Ctrl+C (which SDL turns into a quit
// event once events are pumped), or a close of its window.
bool QuitAsked() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
        return true;
    SDL_Event events[32];
    const int count = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    return false;
}

// On X, SDL draws the box in a process it forks from the asking thread and
// waits for that process; ending it ends the wait.
void EndBoxProcesses(pid_t thread) {
    std::ifstream children("/proc/self/task/" + std::to_string(thread) + "/children");
    for (pid_t child = 0; children >> child;)
        kill(child, SIGKILL);
}

// The box waits on a thread of its own while this one watches for a quit,
// which a person expects to end the game at once even while it asks; a quit
// counts as No.
bool ShowBox(const std::string& caption, const std::string& text) {
    auto asking = std::make_shared<Asking>();
    asking->caption = caption;
    asking->text = text;
    std::thread asker([asking] { Ask(*asking); });
    std::optional<std::chrono::steady_clock::time_point> quitAt;
    while (!asking->done) {
        if (!quitAt && QuitAsked())
            quitAt = std::chrono::steady_clock::now();
        if (quitAt) {
            if (const pid_t thread = asking->thread)
                EndBoxProcesses(thread);
            // A box SDL could not fork for waits in the asking thread itself,
            // which nothing can end: the game leaves it behind.
            if (std::chrono::steady_clock::now() - *quitAt > 500ms) {
                asker.detach();
                return false;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    asker.join();
    return !quitAt && asking->yes;
}

} // namespace

bool AskYesNo(const std::string& caption, const std::string& text) {
    YesNoAnswerer current;
    {
        std::lock_guard lock(answererMutex);
        current = answerer;
    }
    return current ? current(caption, text) : ShowBox(caption, text);
}

YesNoAnswerer SetYesNoAnswerer(YesNoAnswerer next) {
    std::lock_guard lock(answererMutex);
    std::swap(answerer, next);
    return next;
}

bool IsSoftwareRenderer(const std::string& rendererName) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (rendererName.find(name) != std::string::npos)
            return true;
    return false;
}

} // namespace Trel::platform
