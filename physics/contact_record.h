#pragma once

#include "core/vector2.h"

#include <cstdint>

namespace Trel {

// One step's overlap of a body with another entity's body, as the collision
// step records it on both bodies; the body's next update turns the records
// into collision events.
struct ContactRecord {
    // Always (0, 0): the step does not pass the manifold's normal on.
    Vector2 normal;
    int32_t otherId = 0;
};

} // namespace Trel
