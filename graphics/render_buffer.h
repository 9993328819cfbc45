#pragma once

#include "core/transform.h"
#include "graphics/debug_draw.h"
#include "graphics/sprite_draw_record.h"
#include "graphics/text_draw_request.h"

#include <cstdint>
#include <vector>

namespace Trel {

// Every particle queued in one frame, one list per field: a particles
// record's run in them is what it draws.
struct ParticleLists {
    std::vector<Vector2> positions;
    std::vector<Color> colors;
    std::vector<Vector2> scales;
    std::vector<float> rotations;

    size_t Size() const { return positions.size(); }
};

// One frame's draw data, written during the game update and drawn once
// completed.
struct RenderBuffer {
    uint32_t frame = 0; // frame count at the last reset
    uint32_t stamp = 0; // frame count when last completed; the reset keeps it
    // One view per space, in the game's space order: a record's cameraIndex
    // picks its view here.
    std::vector<Transform> cameraViews;
    // In queue order; SortByDepth leaves them in place.
    std::vector<SpriteDrawRecord> sprites;
    std::vector<TextDrawRequest> texts;
    ParticleLists particles;
    // Debug figures (arrow shafts are lines), drawn only while the editor
    // cursor is active and dropped by the next reset either way.
    std::vector<DebugInstance> debugLines;
    std::vector<DebugInstance> debugBoxes;
    std::vector<DebugInstance> debugArrowHeads;

    // Queues a particles record of the first `count` elements of each of the
    // four arrays (one per particle), copied into the particle lists; with
    // no particle it queues nothing.
    void QueueParticles(const Image* image, const Vector2* positions, const Color* colors,
                        const Vector2* scales, const float* rotations, uint32_t count,
                        bool additive, float depth, int32_t cameraIndex, bool flipX, bool flipY);
    // Starts a new frame: every list emptied, their storage kept.
    void Reset(uint32_t frameNumber);
    // Back to a new buffer's state (both counters 0).
    void Clear();
    // Orders the records for drawing: larger depth first. A depth that is
    // not a number (scripts can set one) goes after every other, and equal
    // depths keep their queue order, so the order is the same every frame
    // whatever the depths hold.
    void SortByDepth();
    // The records in drawing order: SortByDepth's order while no record was
    // queued since, else queue order.
    template <class Visit> void ForEachInDrawOrder(Visit&& visit) const {
        if (order_.size() != sprites.size()) {
            for (const SpriteDrawRecord& record : sprites)
                visit(record);
            return;
        }
        for (uint32_t position : order_)
            visit(sprites[position]);
    }

  private:
    // Record positions; only sorting touches it.
    std::vector<uint32_t> order_;
    // Sort keys (depth key above the position), and the sort's second list.
    std::vector<uint64_t> keys_;
    std::vector<uint64_t> spare_;
};

} // namespace Trel
