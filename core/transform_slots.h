#pragma once

#include "core/transform.h"

namespace Trel {

// Where entities keep their transforms: side by side, one cache line each,
// in blocks that never move. Entities themselves are large and each on the
// heap; a pass over many entities' placements (the sprites', every frame)
// reads these slots in order instead. Given-back slots are taken again first
// in, first out, as component pool slots are, so entities made together keep
// their transforms in the order of their components.
class TransformSlots {
  public:
    // A default transform in a free slot; its address holds until it is given
    // back.
    static Transform& Take();
    static void Give(Transform& transform);

    // Slots made so far, taken or free.
    static size_t Made();
};

} // namespace Trel
