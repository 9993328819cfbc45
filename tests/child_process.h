#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <sys/types.h>

namespace Trel::testing {

// The environment of this process with some variables replaced or added
// ("NAME=value" each; of two of one name, the later).
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides);

// The environment for a game run with nobody at its screen: the display
// named, no sound device, and the graphics card's question (which a
// software renderer brings) answered yes, each then replaced or added to by
// overrides.
std::vector<std::string> UnattendedGameEnvironment(const std::string& display,
                                                   const std::vector<std::string>& overrides = {});

// What a started program does with Ctrl+C (SIGINT): what this process does
// (a caught signal becomes the default), the default, or ignore it, as a
// script's background job does.
enum class CtrlC { asThisProcess, byDefault, ignored };

class ProcessorShare;

// The processors a started program may run on: a share of its own while it
// runs (a game pins its main thread to the first), or all those this
// process was started on (a server that pins nothing).
enum class Processors { ownShare, asStarted };

// A program started in the background with its standard output and error
// going to files. Killed (by its own id) if it is still running when the
// object goes.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& output, const std::filesystem::path& errors,
                 CtrlC ctrlC = CtrlC::asThisProcess, Processors processors = Processors::ownShare);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Its process id, while Running() says it runs; -1 when it did not start.
    pid_t Id() const { return pid_; }
    // Why it did not start (an errno value); 0 once it has.
    int StartError() const { return startError_; }
    // False once the program has ended (its exit status is then kept).
    bool Running();
    // Asks the program to end (SIGTERM), as a desktop session does, or ends
    // it by the signal given.
    void Terminate(int signal = SIGTERM);
    // The exit code once the program ended by itself within timeout; a
    // program killed by a signal gives 128 + the signal number. Empty when it
    // is still running after timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

  private:
    pid_t pid_ = -1;
    int startError_ = 0;
    std::optional<int> exitCode_;
    std::unique_ptr<ProcessorShare> share_; // given back once the program has ended
};

// Runs a program to its end and returns its exit code and standard output;
// empty when it did not end within timeout.
struct ProgramResult {
    int exitCode = -1;
    std::string output;
};
std::optional<ProgramResult> RunProgram(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment,
                                        const std::filesystem::path& scratch,
                                        std::chrono::milliseconds timeout);

std::string ReadFile(const std::filesystem::path& path);

// An X server of its own (Xvfb) with one screen of the given size (1920x1080
// unless told), so what a test sees on it is what its own programs drew.
// Stopped with the object.
class VirtualScreen {
  public:
    // More of the server's own options may follow its screen's.
    explicit VirtualScreen(const std::filesystem::path& scratch, int width = 1920,
                           int height = 1080, const std::vector<std::string>& options = {});
    // ":N", or empty when the server did not start.
    const std::string& Display() const { return display_; }
    // Without a display, why: how each server started ended, and what it
    // wrote on its error output.
    const std::string& Failure() const { return failure_; }

  private:
    // One server started; an empty display_ and the reason in failure_ when
    // it gave none.
    void Start(const std::vector<std::string>& argv, const std::filesystem::path& errors);

    std::optional<ChildProcess> server_;
    std::string display_;
    std::string failure_;
};

} // namespace Trel::testing
