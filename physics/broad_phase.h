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
// Boxes in groups are answered group by group instead: which other groups
// one group's boxes meet.
class BroadPhase {
  public:
    using Pair = std::pair<uint32_t, uint32_t>;
    struct Box {
        Vector2 lower;
        Vector2 upper;
    };

    // `takesPart` marks the shapes to pair; the others, and every shape that
    // is not finite, are left out.
    void FindPairs(std::span<const WorldShape> shapes, std::span<const uint8_t> takesPart,
                   std::vector<Pair>& pairs);

    // Boxes in groups, group g holding boxes groupStarts[g] up to
    // groupStarts[g + 1], for FindGroupsMeeting: touching boxes meet, and a
    // box whose bounds are not finite meets every other. Piled boxes cost no
    // list of their pairs: what is kept is linear in the boxes.
    void GroupBoxes(std::span<const Box> boxes, std::span<const uint8_t> takesPart,
                    std::span<const uint32_t> groupStarts);
    // The other groups with a box that meets one of `group`'s, in ascending
    // order.
    void FindGroupsMeeting(uint32_t group, std::vector<uint32_t>& groups);

  private:
    void Begin(size_t count);
    void AddBox(uint32_t index, Vector2 lower, Vector2 upper);
    // Sorts the boxes AddBox was given into the small ones, entered in
    // entries_ in the cells they cover, and the large ones.
    void Grid();
    // Pairs what Begin and AddBox (and the unbounded list) were given.
    void PairUp(std::vector<Pair>& pairs);
    bool Meet(uint32_t a, uint32_t b) const {
        const Box& first = boxes_[a];
        const Box& second = boxes_[b];
        return first.lower.x <= second.upper.x && second.lower.x <= first.upper.x &&
               first.lower.y <= second.upper.y && second.lower.y <= first.upper.y;
    }
    // Marks `group` as found by the current FindGroupsMeeting.
    void Take(uint32_t group, std::vector<uint32_t>& groups) {
        marks_[group] = visit_;
        groups.push_back(group);
    }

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

    // Of grouped boxes: the groups, each box's group, and whether it is
    // gridded, wide (large or unbounded, the unbounded given endless bounds)
    // or out.
    std::vector<uint32_t> groupStarts_;
    std::vector<uint32_t> groupOf_;
    std::vector<uint8_t> class_;
    // The wide boxes, in ascending order.
    std::vector<uint32_t> wide_;
    // For each place in entries_: where its cell's entries start and end,
    // and where the entries of its group in that cell end.
    std::vector<uint32_t> cellStarts_;
    std::vector<uint32_t> cellEnds_;
    std::vector<uint32_t> runEnds_;
    // The places in entries_ of each gridded box, from memberStarts_[box].
    std::vector<uint32_t> memberStarts_;
    std::vector<uint32_t> members_;
    // The FindGroupsMeeting call that last found each group.
    std::vector<uint32_t> marks_;
    uint32_t visit_ = 0;
};

} // namespace Trel
