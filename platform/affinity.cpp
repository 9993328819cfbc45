#include "platform/affinity.h"

#include <mutex>
#include <pthread.h>
#include <sched.h>

namespace Trel::platform {

namespace {
std::mutex affinityMutex;
cpu_set_t originalMask;
cpu_set_t pinnedMask;
bool pinned = false;
} // namespace

void PinToFirstProcessor() {
    std::lock_guard lock(affinityMutex);
    // Pinned already (a later game in the same process): the mask read now
    // is the pin itself, and would leave workers nothing to unpin to.
    if (pinned) {
        pthread_setaffinity_np(pthread_self(), sizeof pinnedMask, &pinnedMask);
        return;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        CPU_ZERO(&pinnedMask);
        CPU_SET(cpu, &pinnedMask);
        if (pthread_setaffinity_np(pthread_self(), sizeof pinnedMask, &pinnedMask) == 0) {
            originalMask = allowed;
            pinned = true;
        }
        return;
    }
}

void SpawnUnpinned(const std::function<void()>& start) {
    std::unique_lock lock(affinityMutex);
    if (!pinned) {
        lock.unlock();
        start();
        return;
    }
    const cpu_set_t unpinned = originalMask;
    lock.unlock();
    // The caller's own mask, not the pin: another thread's pin says nothing
    // of a caller that never pinned itself.
    struct Restore {
        cpu_set_t mask;
        bool known;
        ~Restore() {
            if (known)
                pthread_setaffinity_np(pthread_self(), sizeof mask, &mask);
        }
    } restore{};
    restore.known = pthread_getaffinity_np(pthread_self(), sizeof restore.mask, &restore.mask) == 0;
    pthread_setaffinity_np(pthread_self(), sizeof unpinned, &unpinned);
    // Restored even when starting the threads throws.
    start();
}

} // namespace Trel::platform
