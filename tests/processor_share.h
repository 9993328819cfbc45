#pragma once

#include <filesystem>
#include <sched.h>

namespace Trel::testing {

// The processors this process was started on, read before anything here
// narrowed them.
const cpu_set_t& StartingProcessors();

// A game pins its main thread to the first processor of the mask it was
// given, so the games the suite runs side by side, each in a test process or
// started by one, would all share the machine's first processor beside
// their renderers' threads. A share is the starting mask from its n-th
// processor on, where n is the lowest that no other share on the machine
// holds while this one lives; n stays in the first half, so that every
// share keeps at least half of the processors. When every n is held, shares
// are spread by process id.
// Where the test processes of this user note the shares they hold.
std::filesystem::path MachinesShares();

class ProcessorShare {
  public:
    // Shares are taken among those noted in folder; by default one of the
    // machine's, the same for every build tree.
    explicit ProcessorShare(const std::filesystem::path& folder = MachinesShares());
    ~ProcessorShare();
    ProcessorShare(const ProcessorShare&) = delete;
    ProcessorShare& operator=(const ProcessorShare&) = delete;

    const cpu_set_t& Mask() const { return mask_; }

  private:
    int lock_ = -1;
    cpu_set_t mask_;
};

} // namespace Trel::testing
