/*
 * Exercises RenderBuffer's draw-order sort, its Reset, and its particle lists. Queued fills the
 * sprite list with records whose x holds their queue index, and DrawOrder reads those indices back
 * through ForEachInDrawOrder. This lets each sort case be written as depths in and queue positions
 * out. The particle tests check how QueueParticles splits runs into records, that a copied buffer
 * owns its own particle data, and that Reset empties lists while keeping their capacity.
 */
#include "graphics/render_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Trel {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Queues one record per depth, tagged with its queue position in x.
RenderBuffer Queued(const std::vector<float>& depths) {
    RenderBuffer buffer;
    for (size_t i = 0; i < depths.size(); ++i) {
        SpriteDrawRecord record;
        record.depth = depths[i];
        record.x = static_cast<float>(i);
        buffer.sprites.push_back(record);
    }
    return buffer;
}

// The x of each record, truncated to an int, is its queue index, so the result lists queue
// positions in drawing order.
std::vector<int> DrawOrder(const RenderBuffer& buffer) {
    std::vector<int> order;
    buffer.ForEachInDrawOrder(
        [&](const SpriteDrawRecord& record) { order.push_back(static_cast<int>(record.x)); });
    return order;
}

TEST(RenderBuffer, SortsLargerDepthFirstNanLastEqualDepthsInQueueOrder) {
    struct Case {
        const char* name;
        std::vector<float> depths;
        std::vector<int> order; // queue positions, in drawing order
    };
    // Larger depths draw first. For example, {2, 5, -1} draws index 1 (depth 5), then 0, then 2.
    // Equal depths keep queue order, and -0 counts as equal to 0. NaNs go after -inf, in queue
    // order: {nan, 4, nan, -inf, 7} gives 4, 1, 3, 0, 2.
    const Case cases[] = {
        {"two then smaller", {2, 5, -1}, {1, 0, 2}},
        {"already ordered", {5, 2, -1}, {0, 1, 2}},
        {"equal depths keep queue order", {1, 3, 1, 3, 1}, {1, 3, 0, 2, 4}},
        {"zero and minus zero are equal", {0.0f, -0.0f, 0.0f}, {0, 1, 2}},
        {"infinities at both ends", {0, -inf, inf}, {2, 0, 1}},
        {"nan first in queue", {nan, 1, 2}, {2, 1, 0}},
        {"nans keep queue order after all", {nan, 4, nan, -inf, 7}, {4, 1, 3, 0, 2}},
        {"only nans", {nan, nan, nan}, {0, 1, 2}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        RenderBuffer buffer = Queued(c.depths);
        buffer.SortByDepth();
        EXPECT_EQ(DrawOrder(buffer), c.order) << c.name;
    }
}

TEST(RenderBuffer, SortIsTheSameWhateverTheQueueLengthWithNans) {
    // Long, with depths whose keys differ in several bytes, so the sort takes
    // several passes; every NaN must still end up behind every number,
    // numbers in descending order.
    std::vector<float> depths;
    // Every seventh record is NaN, 72 in all, and the rest take depths 0 to 10. The many equal
    // depths also test that the sort is stable.
    for (int i = 0; i < 500; ++i)
        depths.push_back(i % 7 == 0 ? nan : static_cast<float>((i * 37) % 11));
    RenderBuffer buffer = Queued(depths);
    buffer.SortByDepth();
    std::vector<SpriteDrawRecord> sorted;
    buffer.ForEachInDrawOrder([&](const SpriteDrawRecord& record) { sorted.push_back(record); });
    ASSERT_EQ(sorted.size(), depths.size());
    bool seenNan = false;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const SpriteDrawRecord& record = sorted[i];
        if (std::isnan(record.depth)) {
            seenNan = true;
            continue;
        }
        EXPECT_FALSE(seenNan) << "a number after a NaN at " << i;
        // Only neighbours that are both numbers are compared. When their depths are equal, the
        // earlier queue index, held in x, must come first.
        if (i > 0 && !std::isnan(sorted[i - 1].depth)) {
            const SpriteDrawRecord& before = sorted[i - 1];
            EXPECT_GE(before.depth, record.depth);
            if (before.depth == record.depth) {
                EXPECT_LT(before.x, record.x) << "equal depths out of queue order at " << i;
            }
        }
    }
}

TEST(RenderBuffer, ResetEmptiesTheListsKeepsTheirStorageAndTheStamp) {
    RenderBuffer buffer = Queued({1, 2, 3});
    buffer.texts.push_back(TextDrawRequest{"a", "Ariel", 12.0f, 0xFFFFFFFFu, 0, 0, 0, false});
    buffer.cameraViews.emplace_back();
    buffer.debugLines.emplace_back();
    buffer.debugBoxes.emplace_back();
    buffer.debugArrowHeads.emplace_back();
    buffer.frame = 4;
    buffer.stamp = 9;
    const size_t spriteCapacity = buffer.sprites.capacity();

    // Reset sets frame to its argument and empties every list, but leaves stamp and the sprite
    // storage.
    buffer.Reset(17);

    EXPECT_EQ(buffer.frame, 17u);
    EXPECT_EQ(buffer.stamp, 9u);
    EXPECT_TRUE(buffer.sprites.empty());
    EXPECT_TRUE(buffer.texts.empty());
    EXPECT_TRUE(buffer.cameraViews.empty());
    EXPECT_TRUE(buffer.debugLines.empty());
    EXPECT_TRUE(buffer.debugBoxes.empty());
    EXPECT_TRUE(buffer.debugArrowHeads.empty());
    EXPECT_EQ(buffer.sprites.capacity(), spriteCapacity);
}

TEST(RenderBuffer, ParticlesQueueIntoTheBuffersListsAndACopyOwnsThem) {
    const Vector2 positions[] = {{1, 2}, {3, 4}, {5, 6}};
    const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const Vector2 scales[] = {{0.5f, 0.5f}, {2, 2}, {3, 3}};
    const float rotations[] = {0.1f, 0.2f, 0.3f};
    RenderBuffer original;
    // Two particles, additive, from the start of the arrays. The next call queues zero, and the
    // third queues two starting at the arrays' second element.
    original.QueueParticles(nullptr, positions, colors, scales, rotations, 2, true, 3.0f, 1, false,
                            true);
    original.QueueParticles(nullptr, positions, colors, scales, rotations, 0, true, 3.0f, 1, false,
                            true);
    original.QueueParticles(nullptr, positions + 1, colors + 1, scales + 1, rotations + 1, 2, false,
                            4.0f, 0, false, false);
    original.stamp = 5;

    // An emitter without particles queues no record; each other one its run.
    ASSERT_EQ(original.sprites.size(), 2u);
    // The third call's record starts at particle 2, so the zero-count call added no particles. Its
    // copies of elements 1 and 2 land at particles 2 and 3.
    EXPECT_EQ(original.sprites[0].particleFirst, 0u);
    EXPECT_EQ(original.sprites[0].particleCount, 2u);
    EXPECT_TRUE(original.sprites[0].additive);
    EXPECT_EQ(original.sprites[1].particleFirst, 2u);
    EXPECT_EQ(original.sprites[1].particleCount, 2u);
    ASSERT_EQ(original.particles.Size(), 4u);
    EXPECT_EQ(original.particles.positions[2].x, 3.0f);
    EXPECT_EQ(original.particles.colors[3].b, 1.0f);
    EXPECT_EQ(original.particles.scales[3].x, 3.0f);
    EXPECT_EQ(original.particles.rotations[1], 0.2f);

    // The copy owns its particle arrays: writing to them leaves the original's values, and the
    // stamp is copied.
    RenderBuffer copy = original;
    copy.particles.positions[0] = {9, 9};
    copy.particles.rotations[1] = 7.0f;
    EXPECT_EQ(copy.stamp, 5u);
    EXPECT_EQ(original.particles.positions[0].x, 1.0f);
    EXPECT_EQ(original.particles.rotations[1], 0.2f);

    const size_t capacity = original.particles.positions.capacity();
    // Reset also empties the particle lists, keeping their capacity.
    original.Reset(6);
    EXPECT_EQ(original.particles.Size(), 0u);
    EXPECT_TRUE(original.particles.colors.empty());
    EXPECT_EQ(original.particles.positions.capacity(), capacity);
}

TEST(RenderBuffer, ParticleRecordsHaveNoPlacementOfTheirOwn) {
    // A record made by this constructor is a particle record: its placement is all zero, and it
    // keeps the camera index and flip flags it was given.
    const SpriteDrawRecord record(nullptr, 0, 1, false, 2.0f, 3, true, false);
    EXPECT_TRUE(record.isParticles);
    EXPECT_EQ(record.x, 0.0f);
    EXPECT_EQ(record.y, 0.0f);
    EXPECT_EQ(record.width, 0.0f);
    EXPECT_EQ(record.height, 0.0f);
    EXPECT_EQ(record.cameraIndex, 3);
    EXPECT_TRUE(record.flipX);
    EXPECT_FALSE(record.flipY);
}

} // namespace
} // namespace Trel
