#include "physics/broad_phase.h"

#include "core/radix_sort.h"

#include <algorithm>
#include <cmath>

namespace Trel {

namespace {
// A shape covering more cells than this is paired by its box alone.
constexpr int64_t maxCellsPerShape = 64;
// Cells along each axis; shapes beyond the last share it. Any monotone
// mapping of places to cells finds every pair, so far-flung shapes only
// crowd the edge cells.
constexpr double lastCell = 65535.0;

// What FindGroupsMeeting makes of a grouped box.
enum BoxClass : uint8_t { out, gridded, wide };

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}
} // namespace

void BroadPhase::Begin(size_t count) {
    gridded_.clear();
    small_.clear();
    large_.clear();
    unbounded_.clear();
    extents_.clear();
    entries_.clear();
    keys_.clear();
    boxes_.resize(count);
    lowCells_.resize(count);
    origin_ = {INFINITY, INFINITY};
}

void BroadPhase::AddBox(uint32_t i, Vector2 lower, Vector2 upper) {
    gridded_.push_back(i);
    boxes_[i] = {lower, upper};
    origin_ = {std::min(origin_.x, lower.x), std::min(origin_.y, lower.y)};
    extents_.push_back(std::max(upper.x - lower.x, upper.y - lower.y));
}

void BroadPhase::FindPairs(std::span<const WorldShape> shapes, std::span<const uint8_t> takesPart,
                           std::vector<Pair>& pairs) {
    Begin(shapes.size());
    for (uint32_t i = 0; i < shapes.size(); ++i) {
        const WorldShape& shape = shapes[i];
        if (!takesPart[i] || !shape.finite)
            continue;
        if (shape.bounded)
            AddBox(i, shape.lower, shape.upper);
        else
            unbounded_.push_back(i);
    }
    PairUp(pairs);
}

void BroadPhase::Grid() {
    const Vector2 origin = origin_;
    // Cells twice the median size: a few large shapes (floors, walls) then
    // span many cells instead of making every cell large.
    double cell = 1.0;
    if (!extents_.empty()) {
        const auto middle = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() / 2);
        std::nth_element(extents_.begin(), middle, extents_.end());
        cell = std::max(2.0 * static_cast<double>(*middle), 1e-6);
    }
    // Any monotone mapping does, so a product stands in for the division.
    const double perCell = 1.0 / cell;
    auto cellOf = [perCell](float coordinate, float from) {
        const double at = std::floor((static_cast<double>(coordinate) - from) * perCell);
        return static_cast<uint32_t>(std::min(at, lastCell));
    };
    auto cellKey = [](uint32_t x, uint32_t y) { return x << 16 | y; };

    for (const uint32_t i : gridded_) {
        const Box& box = boxes_[i];
        const uint32_t x0 = cellOf(box.lower.x, origin.x), x1 = cellOf(box.upper.x, origin.x);
        const uint32_t y0 = cellOf(box.lower.y, origin.y), y1 = cellOf(box.upper.y, origin.y);
        if (int64_t{x1 - x0 + 1} * (y1 - y0 + 1) > maxCellsPerShape) {
            large_.push_back(i);
            continue;
        }
        small_.push_back(i);
        lowCells_[i] = cellKey(x0, y0);
        for (uint32_t x = x0; x <= x1; ++x)
            for (uint32_t y = y0; y <= y1; ++y)
                entries_.push_back(uint64_t{cellKey(x, y)} << 32 | i);
    }
    // Stable on the cell: each cell's shapes stay in ascending index order.
    RadixSort(entries_, spare_, 32);
}

void BroadPhase::PairUp(std::vector<Pair>& pairs) {
    Grid();

    // Each pair of a cell is taken only in the cell that holds the low corner
    // of the two boxes' overlap, which both boxes cover. Whether boxes meet
    // is a coin toss in a heap, so the tests decide by arithmetic what is
    // kept rather than by branches: every candidate is written, and the
    // count moves past the ones kept.
    size_t kept = 0;
    for (size_t begin = 0; begin < entries_.size();) {
        const uint32_t here = static_cast<uint32_t>(entries_[begin] >> 32);
        size_t end = begin + 1;
        while (end < entries_.size() && static_cast<uint32_t>(entries_[end] >> 32) == here)
            ++end;
        const size_t room = kept + (end - begin) * (end - begin - 1) / 2;
        if (room > keys_.size())
            keys_.resize(std::max(room, 2 * keys_.size()));
        for (size_t a = begin; a < end; ++a) {
            // The cell's shapes come in ascending order: `first` is the lower.
            const uint32_t first = static_cast<uint32_t>(entries_[a]);
            const Box box = boxes_[first];
            const uint32_t low = lowCells_[first];
            for (size_t b = a + 1; b < end; ++b) {
                const uint32_t second = static_cast<uint32_t>(entries_[b]);
                const Box& other = boxes_[second];
                const bool meets = (box.lower.x <= other.upper.x) & (other.lower.x <= box.upper.x) &
                                   (box.lower.y <= other.upper.y) & (other.lower.y <= box.upper.y);
                // The mapping is monotone, so the corner's cell is made of
                // the larger of the boxes' low cells.
                const uint32_t otherLow = lowCells_[second];
                const bool corner = (std::max(low & 0xFFFF0000u, otherLow & 0xFFFF0000u) |
                                     std::max(low & 0xFFFFu, otherLow & 0xFFFFu)) == here;
                keys_[kept] = uint64_t{first} << 32 | second;
                kept += meets & corner;
            }
        }
        begin = end;
    }
    keys_.resize(kept);

    for (size_t k = 0; k < large_.size(); ++k) {
        const uint32_t i = large_[k];
        for (const uint32_t j : small_) {
            if (Meet(i, j))
                keys_.push_back(PairKey(i, j));
        }
        for (size_t l = k + 1; l < large_.size(); ++l) {
            if (Meet(i, large_[l]))
                keys_.push_back(PairKey(i, large_[l]));
        }
    }
    for (size_t k = 0; k < unbounded_.size(); ++k) {
        const uint32_t i = unbounded_[k];
        for (const uint32_t j : gridded_)
            keys_.push_back(PairKey(i, j));
        for (size_t l = k + 1; l < unbounded_.size(); ++l)
            keys_.push_back(PairKey(i, unbounded_[l]));
    }

    RadixSort(keys_, spare_);
    pairs.clear();
    pairs.reserve(keys_.size());
    for (const uint64_t key : keys_)
        pairs.emplace_back(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key));
}

void BroadPhase::GroupBoxes(std::span<const Box> boxes, std::span<const uint8_t> takesPart,
                            std::span<const uint32_t> groupStarts) {
    Begin(boxes.size());
    groupStarts_.assign(groupStarts.begin(), groupStarts.end());
    groupOf_.resize(boxes.size());
    for (uint32_t group = 0; group + 1 < groupStarts.size(); ++group) {
        std::fill(groupOf_.begin() + groupStarts[group], groupOf_.begin() + groupStarts[group + 1],
                  group);
    }
    class_.assign(boxes.size(), out);
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        if (!takesPart[i])
            continue;
        const Box& box = boxes[i];
        if (std::isfinite(box.lower.x) && std::isfinite(box.lower.y) &&
            std::isfinite(box.upper.x) && std::isfinite(box.upper.y)) {
            AddBox(i, box.lower, box.upper);
        } else {
            boxes_[i] = {{-INFINITY, -INFINITY}, {INFINITY, INFINITY}};
            unbounded_.push_back(i);
        }
    }
    Grid();
    for (const uint32_t i : small_)
        class_[i] = gridded;
    wide_.resize(large_.size() + unbounded_.size());
    std::merge(large_.begin(), large_.end(), unbounded_.begin(), unbounded_.end(), wide_.begin());
    for (const uint32_t i : wide_)
        class_[i] = wide;

    // Each gridded box's places in the cells, by counting: the starts end
    // up where the next box's places start, and move back one box.
    memberStarts_.assign(boxes.size() + 1, 0);
    for (const uint64_t entry : entries_)
        ++memberStarts_[static_cast<uint32_t>(entry) + 1];
    for (size_t i = 1; i < memberStarts_.size(); ++i)
        memberStarts_[i] += memberStarts_[i - 1];
    members_.resize(entries_.size());
    for (uint32_t at = 0; at < entries_.size(); ++at)
        members_[memberStarts_[static_cast<uint32_t>(entries_[at])]++] = at;
    std::copy_backward(memberStarts_.begin(), memberStarts_.end() - 1, memberStarts_.end());
    memberStarts_[0] = 0;

    cellStarts_.resize(entries_.size());
    for (size_t at = 0; at < entries_.size(); ++at) {
        const bool cellGoesOn = at > 0 && (entries_[at - 1] >> 32) == (entries_[at] >> 32);
        cellStarts_[at] = cellGoesOn ? cellStarts_[at - 1] : static_cast<uint32_t>(at);
    }
    cellEnds_.resize(entries_.size());
    runEnds_.resize(entries_.size());
    for (size_t at = entries_.size(); at-- > 0;) {
        const bool cellGoesOn =
            at + 1 < entries_.size() && (entries_[at + 1] >> 32) == (entries_[at] >> 32);
        cellEnds_[at] = cellGoesOn ? cellEnds_[at + 1] : static_cast<uint32_t>(at + 1);
        const bool runGoesOn = cellGoesOn && groupOf_[static_cast<uint32_t>(entries_[at + 1])] ==
                                                 groupOf_[static_cast<uint32_t>(entries_[at])];
        runEnds_[at] = runGoesOn ? runEnds_[at + 1] : static_cast<uint32_t>(at + 1);
    }
    marks_.assign(groupStarts.empty() ? 0 : groupStarts.size() - 1, 0);
    visit_ = 0;
}

void BroadPhase::FindGroupsMeeting(uint32_t group, std::vector<uint32_t>& groups) {
    groups.clear();
    ++visit_;
    const auto groupCount = static_cast<uint32_t>(marks_.size());
    const uint32_t begin = groupStarts_[group];
    const uint32_t end = groupStarts_[group + 1];
    const auto boxCount = static_cast<uint32_t>(class_.size());
    // The group itself counts as found: its boxes are passed over.
    marks_[group] = visit_;
    // In a pile every group is found early on, and the search ends there.
    const auto allFound = [&] { return groups.size() + 1 == groupCount; };
    for (uint32_t i = begin; i < end && !allFound(); ++i) {
        if (class_[i] == gridded) {
            // A cell's entries run by ascending box, so group by group; a
            // group found is passed over whole.
            for (uint32_t k = memberStarts_[i]; k < memberStarts_[i + 1]; ++k) {
                const uint32_t at = members_[k];
                for (uint32_t next = cellStarts_[at], stop = cellEnds_[at]; next < stop;) {
                    const auto j = static_cast<uint32_t>(entries_[next]);
                    const uint32_t other = groupOf_[j];
                    if (marks_[other] == visit_) {
                        next = runEnds_[next];
                    } else if (Meet(i, j)) {
                        Take(other, groups);
                        next = runEnds_[next];
                    } else {
                        ++next;
                    }
                }
            }
        } else if (class_[i] == wide) {
            for (uint32_t j = 0; j < boxCount;) {
                const uint32_t other = groupOf_[j];
                if (marks_[other] != visit_ && class_[j] != out && Meet(i, j))
                    Take(other, groups);
                j = marks_[other] == visit_ ? groupStarts_[other + 1] : j + 1;
            }
        }
    }
    // The other groups' wide boxes reach this group's gridded ones only
    // from here.
    for (const uint32_t w : wide_) {
        const uint32_t other = groupOf_[w];
        if (marks_[other] == visit_ || allFound())
            continue;
        for (uint32_t i = begin; i < end; ++i) {
            if (class_[i] == gridded && Meet(i, w)) {
                Take(other, groups);
                break;
            }
        }
    }
    // Reading the marks in order costs less than sorting once most groups
    // are found.
    if (groups.size() * 32 >= groupCount) {
        groups.clear();
        for (uint32_t other = 0; other < groupCount; ++other) {
            if (marks_[other] == visit_ && other != group)
                groups.push_back(other);
        }
    } else {
        std::sort(groups.begin(), groups.end());
    }
}

} // namespace Trel
