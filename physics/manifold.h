#pragma once

#include "core/vector2.h"

#include <array>
#include <cstdint>

namespace Trel {

// The narrow phase's answer for one pair, and the solver's working record of
// a pair it resolves.
struct Manifold {
    // The shapes overlap; touching counts.
    bool hit = false;
    // Only the first contactCount contacts are real points.
    int8_t contactCount = 0;
    float penetration = 0.0f;
    // From the manifold's body A towards its body B; (0, 0) for concentric
    // circles.
    Vector2 normal;
    std::array<Vector2, 2> contacts{};
    // Body A is the second body of the tested pair.
    bool swapped = false;
    // The step's indices of body A and body B, once the step keeps the pair.
    uint32_t bodyA = 0;
    uint32_t bodyB = 0;
    // What the solver's passes of this step have pushed at each contact.
    std::array<float, 2> normalImpulse{};
};

} // namespace Trel
