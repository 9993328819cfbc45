#pragma once

#include <cstdint>

namespace Trel::platform {

// The C library's linear congruential generator as Windows has it: values
// 0 to 32767, starting from state 1.
struct RandomGenerator {
    uint32_t state = 1;

    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
};

// The process's one generator, never seeded; autoplay and the camera shake
// draw from it.
extern RandomGenerator randomGenerator;

inline int Random() {
    return randomGenerator.Next();
}

} // namespace Trel::platform
