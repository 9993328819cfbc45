#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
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
                           const std::filesystem::path& output,
                           const std::filesystem::path& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = environment;
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<char*> variablePointers = Pointers(variables);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argumentPointers[0], &actions, nullptr, argumentPointers.data(),
                     variablePointers.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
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
    // The server writes its display number to this pipe once it accepts
    // connections, so nothing has to guess a free number or wait blindly.
    // Its write end is inherited by the server (no close-on-exec).
    int ready[2];
    if (pipe(ready) != 0)
        return;
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                     "-screen",   "0",          screen,
                                     "-nolisten", "tcp",        "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    server_.emplace(argv, EnvironmentWith({}), scratch / "xvfb.out", scratch / "xvfb.err");
    close(ready[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (server_->Started() && Clock::now() < deadline) {
        pollfd waiting{ready[0], POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        char digit = 0;
        if (read(ready[0], &digit, 1) != 1)
            break; // the server ended without a display
        if (digit == '\n') {
            display_ = ":" + number;
            break;
        }
        number += digit;
    }
    close(ready[0]);
}

} // namespace Trel::testing
