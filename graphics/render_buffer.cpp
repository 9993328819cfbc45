#include "graphics/render_buffer.h"

#include "core/radix_sort.h"

#include <cmath>
#include <cstring>

namespace Trel {

namespace {

// A key whose unsigned order is the drawing order: larger depths first,
// both zeros equal, NaN after everything.
uint32_t DepthKey(float depth) {
    if (std::isnan(depth))
        return 0xFFFFFFFFu;
    if (depth == 0.0f)
        depth = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    // Ascending float order as unsigned order, then reversed.
    const uint32_t ascending = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return ~ascending;
}

} // namespace

void RenderBuffer::QueueParticles(const Image* image, const Vector2* positions, const Color* colors,
                                  const Vector2* scales, const float* rotations, uint32_t count,
                                  bool additive, float depth, int32_t cameraIndex, bool flipX,
                                  bool flipY) {
    if (count == 0)
        return;
    const auto first = static_cast<uint32_t>(particles.Size());
    particles.positions.insert(particles.positions.end(), positions, positions + count);
    particles.colors.insert(particles.colors.end(), colors, colors + count);
    particles.scales.insert(particles.scales.end(), scales, scales + count);
    particles.rotations.insert(particles.rotations.end(), rotations, rotations + count);
    sprites.emplace_back(image, first, count, additive, depth, cameraIndex, flipX, flipY);
}

void RenderBuffer::Reset(uint32_t frameNumber) {
    frame = frameNumber;
    cameraViews.clear();
    sprites.clear();
    debugArrowHeads.clear();
    debugBoxes.clear();
    debugLines.clear();
    texts.clear();
    particles.positions.clear();
    particles.colors.clear();
    particles.scales.clear();
    particles.rotations.clear();
    order_.clear();
}

void RenderBuffer::Clear() {
    Reset(0);
    stamp = 0;
}

void RenderBuffer::SortByDepth() {
    // Small keys, not the records, are sorted: each key holds its depth key
    // above its queue position, and the radix sort is stable on the depth
    // key, so equal depths stay in queue order.
    const size_t count = sprites.size();
    keys_.resize(count);
    bool sorted = true;
    for (size_t i = 0; i < count; ++i) {
        keys_[i] = uint64_t{DepthKey(sprites[i].depth)} << 32 | i;
        sorted = sorted && (i == 0 || keys_[i - 1] < keys_[i]);
    }
    if (!sorted)
        RadixSort(keys_, spare_, 32);
    order_.resize(count);
    for (size_t i = 0; i < count; ++i)
        order_[i] = static_cast<uint32_t>(keys_[i]);
}

} // namespace Trel
