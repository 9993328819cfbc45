#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Trel {

// Sorts keys by their bits from `lowBit` up, stably, a byte at a time; the
// bits below `lowBit` keep their order (queue positions, say). Bytes that are
// the same in every key cost one counting pass and no move. `spare` is the
// caller's scratch, kept to spare allocations between calls.
inline void RadixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& spare, int lowBit = 0) {
    const size_t count = keys.size();
    if (count == 0)
        return;
    spare.resize(count);
    for (int shift = lowBit; shift < 64; shift += 8) {
        std::array<size_t, 257> starts{};
        for (const uint64_t key : keys)
            ++starts[((key >> shift) & 0xFF) + 1];
        if (starts[((keys[0] >> shift) & 0xFF) + 1] == count)
            continue;
        for (size_t digit = 1; digit < starts.size(); ++digit)
            starts[digit] += starts[digit - 1];
        for (const uint64_t key : keys)
            spare[starts[(key >> shift) & 0xFF]++] = key;
        keys.swap(spare);
    }
}

} // namespace Trel
