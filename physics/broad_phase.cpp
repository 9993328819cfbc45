#include "physics/broad_phase.h"

#include <algorithm>
#include <cmath>

namespace Trel {

namespace {
// A shape covering more cells than this is paired by its box alone.
constexpr int64_t maxCellsPerShape = 64;
// Cells further out than this from the origin do not fit the cell key.
constexpr double maxCellCoordinate = 1e9;

bool BoxesMeet(const WorldShape& a, const WorldShape& b) {
    return a.lower.x <= b.upper.x && b.lower.x <= a.upper.x && a.lower.y <= b.upper.y &&
           b.lower.y <= a.upper.y;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

uint64_t CellKey(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) |
           static_cast<uint32_t>(static_cast<int32_t>(y));
}
} // namespace

void BroadPhase::FindPairs(std::span<const WorldShape> shapes, std::span<const uint8_t> takesPart,
                           std::vector<Pair>& pairs) {
    gridded_.clear();
    small_.clear();
    large_.clear();
    unbounded_.clear();
    extents_.clear();
    entries_.clear();
    keys_.clear();

    for (uint32_t i = 0; i < shapes.size(); ++i) {
        if (!takesPart[i])
            continue;
        const WorldShape& shape = shapes[i];
        if (!shape.bounded) {
            unbounded_.push_back(i);
            continue;
        }
        gridded_.push_back(i);
        extents_.push_back(std::max(shape.upper.x - shape.lower.x, shape.upper.y - shape.lower.y));
    }

    // Cells twice the median size: a few large shapes (floors, walls) then
    // span many cells instead of making every cell large.
    double cell = 1.0;
    if (!extents_.empty()) {
        const auto middle = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() / 2);
        std::nth_element(extents_.begin(), middle, extents_.end());
        cell = std::max(2.0 * static_cast<double>(*middle), 1e-6);
    }
    auto cellOf = [cell](float coordinate) {
        return static_cast<int64_t>(std::floor(static_cast<double>(coordinate) / cell));
    };

    for (const uint32_t i : gridded_) {
        const WorldShape& shape = shapes[i];
        const double reach = std::max({std::fabs(static_cast<double>(shape.lower.x)),
                                       std::fabs(static_cast<double>(shape.lower.y)),
                                       std::fabs(static_cast<double>(shape.upper.x)),
                                       std::fabs(static_cast<double>(shape.upper.y))});
        if (reach / cell > maxCellCoordinate) {
            large_.push_back(i);
            continue;
        }
        const int64_t x0 = cellOf(shape.lower.x), x1 = cellOf(shape.upper.x);
        const int64_t y0 = cellOf(shape.lower.y), y1 = cellOf(shape.upper.y);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > maxCellsPerShape) {
            large_.push_back(i);
            continue;
        }
        small_.push_back(i);
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                entries_.push_back({CellKey(x, y), i});
    }
    std::sort(entries_.begin(), entries_.end(), [](const CellEntry& a, const CellEntry& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.index < b.index;
    });

    // Each pair of a cell is taken only in the cell that holds the low corner
    // of the two boxes' overlap, which both boxes cover.
    for (size_t begin = 0; begin < entries_.size();) {
        size_t end = begin + 1;
        while (end < entries_.size() && entries_[end].cell == entries_[begin].cell)
            ++end;
        for (size_t a = begin; a < end; ++a) {
            const WorldShape& first = shapes[entries_[a].index];
            for (size_t b = a + 1; b < end; ++b) {
                const WorldShape& second = shapes[entries_[b].index];
                if (!BoxesMeet(first, second))
                    continue;
                const float cornerX = std::max(first.lower.x, second.lower.x);
                const float cornerY = std::max(first.lower.y, second.lower.y);
                if (CellKey(cellOf(cornerX), cellOf(cornerY)) == entries_[begin].cell)
                    keys_.push_back(PairKey(entries_[a].index, entries_[b].index));
            }
        }
        begin = end;
    }

    for (size_t k = 0; k < large_.size(); ++k) {
        const uint32_t i = large_[k];
        for (const uint32_t j : small_) {
            if (BoxesMeet(shapes[i], shapes[j]))
                keys_.push_back(PairKey(i, j));
        }
        for (size_t l = k + 1; l < large_.size(); ++l) {
            if (BoxesMeet(shapes[i], shapes[large_[l]]))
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

    std::sort(keys_.begin(), keys_.end());
    pairs.clear();
    pairs.reserve(keys_.size());
    for (const uint64_t key : keys_)
        pairs.emplace_back(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key));
}

} // namespace Trel
