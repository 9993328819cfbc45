/*
 * Narrows each test process to part of the processor mask it started with, so that test processes
 * running side by side do not all begin on the same processor. StartingProcessors reads the
 * affinity once, on its first call. The constructor takes the lowest-numbered share whose file in
 * the folder it can lock without waiting, and keeps that descriptor open until destruction so
 * other processes see the share as held. It then drops that many leading processors from the mask.
 */
#include "processor_share.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Trel::testing {

namespace {

cpu_set_t ReadProcessors() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    // On failure the set is empty, so a share built from it has no processors to split and keeps
    // the empty mask.
    if (sched_getaffinity(0, sizeof processors, &processors) != 0)
        CPU_ZERO(&processors);
    return processors;
}

} // namespace

// Shared by every test process of this user, whichever build tree it runs
// from: the suites of two trees may run side by side too.
std::filesystem::path MachinesShares() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    return folder / ("trel-processor-shares-" + std::to_string(getuid()));
}

const cpu_set_t& StartingProcessors() {
    static const cpu_set_t processors = ReadProcessors();
    return processors;
}

ProcessorShare::ProcessorShare(const std::filesystem::path& folder) : mask_(StartingProcessors()) {
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask_))
            processors.push_back(cpu);
    // Half the processors, rounded up. For example, 7 processors give 4 shares, so at most the
    // first 3 are dropped. With 1 to 3 processors there are fewer than 2 shares, and the whole
    // mask is kept.
    const int shares = static_cast<int>(processors.size() + 1) / 2;
    if (shares < 2)
        return;
    std::error_code ignored;
    std::filesystem::create_directory(folder, ignored);
    // This is the fallback when every file is held or one cannot be opened. For example, pid 1237
    // with 4 shares gives 1, and the mask loses its first processor.
    int first = static_cast<int>(getpid() % shares);
    for (int share = 0; share < shares; ++share) {
        const std::string path = (folder / ("share-" + std::to_string(share))).string();
        const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0)
            break;
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            lock_ = lock;
            first = share;
            break;
        }
        close(lock);
    }
    for (int i = 0; i < first; ++i)
        CPU_CLR(processors[i], &mask_);
}

ProcessorShare::~ProcessorShare() {
    if (lock_ >= 0)
        close(lock_);
}

} // namespace Trel::testing
