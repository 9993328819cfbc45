/*
 * Hands out transforms from 64-byte slots in blocks of 1024 that never move, so each address holds
 * while the slot is taken. Take reuses given-back slots oldest first, reset to a default
 * transform; otherwise it takes the next never-used slot. Give only queues the slot.
 */
#include "core/transform_slots.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace Trel {

namespace {

struct alignas(64) Slot {
    Transform transform;
};
static_assert(sizeof(Slot) == 64, "a transform fills one cache line");

constexpr size_t blockSize = 1024;

struct Slots {
    std::vector<std::unique_ptr<Slot[]>> blocks;
    size_t made = 0;
    std::deque<Transform*> given;
};

// Never destroyed: an entity may still give its slot back while the
// process's statics are being torn down.
Slots& State() {
    static Slots& slots = *new Slots;
    return slots;
}

} // namespace

Transform& TransformSlots::Take() {
    Slots& slots = State();
    if (!slots.given.empty()) {
        Transform& reused = *slots.given.front();
        slots.given.pop_front();
        reused = Transform();
        return reused;
    }
    const size_t at = slots.made;
    // With made at 1024 and one block, every slot is taken, so a second block is added and its
    // slot 0 is returned.
    if (at == slots.blocks.size() * blockSize)
        slots.blocks.emplace_back(new Slot[blockSize]);
    ++slots.made;
    return slots.blocks[at / blockSize][at % blockSize].transform;
}

void TransformSlots::Give(Transform& transform) {
    State().given.push_back(&transform);
}

size_t TransformSlots::Made() {
    return State().made;
}

} // namespace Trel
