#include "child_process.h"

#include "processor_share.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Trel::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string NameOf(const std::string& assignment) {
    return assignment.substr(0, assignment.find('='));
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
    const auto overridden = [&](const std::string& assignment, size_t from) {
        return std::any_of(overrides.begin() + from, overrides.end(),
                           [&](const std::string& o) { return NameOf(o) == NameOf(assignment); });
    };
    std::vector<std::string> environment;
    for (char** each = environ; *each; ++each)
        if (!overridden(*each, 0))
            environment.push_back(*each);
    // Of two overrides of one name the later holds.
    for (size_t i = 0; i < overrides.size(); ++i)
        if (!overridden(overrides[i], i + 1))
            environment.push_back(overrides[i]);
    return environment;
}

std::vector<std::string> UnattendedGameEnvironment(const std::string& display,
                                                   const std::vector<std::string>& overrides) {
    std::vector<std::string> settings = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                                         "ALSOFT_DRIVERS=null", "TREL_GRAPHICS_CARD_ANSWER=yes"};
    settings.insert(settings.end(), overrides.begin(), overrides.end());
    return EnvironmentWith(settings);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::filesystem::path& output, const std::filesystem::path& errors,
                           CtrlC ctrlC, Processors processors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Set for the program alone: a change of this process's own would reach
    // every thread and every program started meanwhile. Nothing but a shell
    // can start a program ignoring a signal this process does not ignore.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    std::vector<std::string> arguments = argv;
    if (ctrlC == CtrlC::byDefault) {
        sigset_t byDefault;
        sigemptyset(&byDefault);
        sigaddset(&byDefault, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &byDefault);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    } else if (ctrlC == CtrlC::ignored) {
        arguments.insert(arguments.begin(), {"/bin/sh", "-c", "trap '' INT; exec \"$@\"", "sh"});
    }
    std::vector<std::string> variables = environment;
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<char*> variablePointers = Pointers(variables);
    // A child takes the mask of the thread that starts it. Not this
    // process's own: a game run in it pins the thread that ran it, and this
    // process has a share of its own.
    if (processors == Processors::ownShare)
        share_ = std::make_unique<ProcessorShare>();
    const cpu_set_t& mask = share_ ? share_->Mask() : StartingProcessors();
    cpu_set_t callers;
    const bool masked = CPU_COUNT(&mask) > 0 &&
                        pthread_getaffinity_np(pthread_self(), sizeof callers, &callers) == 0;
    if (masked)
        pthread_setaffinity_np(pthread_self(), sizeof mask, &mask);
    pid_t pid = -1;
    startError_ = posix_spawnp(&pid, argumentPointers[0], &actions, &attributes,
                               argumentPointers.data(), variablePointers.data());
    if (masked)
        pthread_setaffinity_np(pthread_self(), sizeof callers, &callers);
    if (startError_ == 0)
        pid_ = pid;
    else
        share_.reset();
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

ChildProcess::~ChildProcess() {
    if (!Started())
        return;
    // Asked first, so a server can remove its socket and lock files.
    Terminate();
    if (!WaitForExit(std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool ChildProcess::Running() {
    if (!Started() || exitCode_)
        return false;
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
        exitCode_ = ExitCodeOf(status);
        share_.reset();
        return false;
    }
    return ended == 0;
}

void ChildProcess::Terminate(int signal) {
    if (Running())
        kill(pid_, signal);
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Running() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Running())
        return std::nullopt;
    return exitCode_;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<ProgramResult> RunProgram(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment,
                                        const std::filesystem::path& scratch,
                                        std::chrono::milliseconds timeout) {
    const std::filesystem::path output = scratch / "program.out";
    const std::filesystem::path errors = scratch / "program.err";
    ChildProcess program(argv, environment, output, errors);
    const std::optional<int> exitCode = program.WaitForExit(timeout);
    if (!exitCode)
        return std::nullopt;
    return ProgramResult{*exitCode, ReadFile(output)};
}

VirtualScreen::VirtualScreen(const std::filesystem::path& scratch, int width, int height,
                             const std::vector<std::string>& options) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> argv = {"Xvfb",      "-screen", "0",       screen,
                                     "-nolisten", "tcp",     "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    // A server that ended without a display is started once more: what ended
    // it may have been passing, and the first one's account is kept.
    std::string failures;
    for (int attempt = 1; attempt <= 2 && display_.empty(); ++attempt) {
        const std::filesystem::path errors =
            scratch / (attempt == 1 ? "xvfb.err" : "xvfb." + std::to_string(attempt) + ".err");
        Start(argv, errors);
        if (!display_.empty())
            break;
        failures += "Xvfb, start " + std::to_string(attempt) + ": " + failure_ + "\n";
        const std::string written = ReadFile(errors);
        failures += written.empty() ? "(nothing on its error output)\n" : written;
        if (server_->Running())
            break; // still starting after all that time: another would fare no better
    }
    failure_ = display_.empty() ? failures : "";
}

void VirtualScreen::Start(const std::vector<std::string>& argv,
                          const std::filesystem::path& errors) {
    server_.reset();
    display_.clear();
    // The server writes its display number to this pipe once it accepts
    // connections, so nothing has to guess a free number or wait blindly.
    // Its write end is inherited by the server (no close-on-exec).
    int ready[2];
    if (pipe(ready) != 0) {
        failure_ = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> arguments = argv;
    arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(ready[1])});
    server_.emplace(arguments, EnvironmentWith({}), errors.parent_path() / "xvfb.out", errors,
                    CtrlC::asThisProcess, Processors::asStarted);
    close(ready[1]);
    // Xvfb comes up in about a second, but loads a renderer and runs the
    // keymap compiler on its way: a loaded machine can make that many times
    // longer. The deadline only guards against a server that hangs.
    constexpr auto patience = std::chrono::seconds(120);
    const auto deadline = Clock::now() + patience;
    std::string number;
    bool ended = !server_->Started();
    while (!ended && display_.empty() && Clock::now() < deadline) {
        pollfd waiting{ready[0], POLLIN, 0};
        const int polled = poll(&waiting, 1, 100);
        if (polled < 0 && errno != EINTR)
            break;
        if (polled <= 0) {
            // A server that died leaves the pipe open while a keymap
            // compiler it started still runs.
            ended = !server_->Running();
            continue;
        }
        char digit = 0;
        const ssize_t got = read(ready[0], &digit, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            ended = true; // every writer closed the pipe
        else if (digit == '\n')
            display_ = ":" + number;
        else
            number += digit;
    }
    close(ready[0]);
    if (!display_.empty())
        return;
    if (!server_->Started()) {
        failure_ = std::string("could not be run: ") + std::strerror(server_->StartError());
        return;
    }
    // Closing the pipe may come just before the exit: give it a moment.
    const std::optional<int> exitCode =
        ended ? server_->WaitForExit(std::chrono::seconds(5)) : std::nullopt;
    if (!exitCode && ended) {
        failure_ = "closed its end of the pipe without a display, and still runs";
    } else if (!exitCode) {
        failure_ =
            "gave no display within " + std::to_string(patience.count()) + " s, and still runs";
    } else if (*exitCode > 128) {
        failure_ = "killed by signal " + std::to_string(*exitCode - 128) + " (" +
                   strsignal(*exitCode - 128) + ") before it gave a display";
    } else {
        failure_ =
            "ended with exit status " + std::to_string(*exitCode) + " before it gave a display";
    }
}

} // namespace Trel::testing
