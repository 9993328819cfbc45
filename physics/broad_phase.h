#pragma once

#include "physics/world_shape.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace Trel {

// Index pairs (first < second) of the placed shapes that may overlap, in
// ascending order: every pair whose boxes meet, and every pair with a shape
// that has no trustworthy box. So the pairs the edge tests would find
// touching are all there, in the order a test of all pairs meets them.
class BroadPhase {
  public:
    using Pair = std::pair<uint32_t, uint32_t>;
    struct Box {
        Vector2 lower;
        Vector2 upper;
    };

    // `takesPart` marks the shapes to pair; the others are left out.
    void FindPairs(std::span<const WorldShape> shapes, std::span<const uint8_t> takesPart,
                   std::vector<Pair>& pairs);
    // The same for boxes alone (touching ones meet); a box whose bounds are
    // not finite is paired with every other.
    void FindPairs(std::span<const Box> boxes, std::span<const uint8_t> takesPart,
                   std::vector<Pair>& pairs);

  private:
    void Begin(size_t count);
    void AddBox(uint32_t index, Vector2 lower, Vector2 upper);
    // Pairs what Begin and AddBox (and the unbounded list) were given.
    void PairUp(std::vector<Pair>& pairs);

    Vector2 origin_;
    // The boxes by shape index, packed: the pair tests read nothing else.
    std::vector<Box> boxes_;
    // The cell of each gridded box's low corner.
    std::vector<uint32_t> lowCells_;
    // Shapes with boxes, split into those the grid holds and those too
    // large for it.
    std::vector<uint32_t> gridded_;
    std::vector<uint32_t> small_;
    std::vector<uint32_t> large_;
    std::vector<uint32_t> unbounded_;
    std::vector<float> extents_;
    // A cell above a shape index, then a pair's first index above its second.
    std::vector<uint64_t> entries_;
    std::vector<uint64_t> keys_;
    std::vector<uint64_t> spare_;
};

} // namespace Trel
