#pragma once

#include "core/transform.h"
#include "graphics/sprite_draw_record.h"
#include "graphics/text_draw_request.h"

#include <cstdint>
#include <vector>

namespace Trel {

// One frame's draw data, written during the game update and drawn from a copy
// once completed.
struct RenderBuffer {
    uint32_t frame = 0; // frame count at the last reset
    uint32_t stamp = 0; // frame count when last completed; the reset keeps it
    // One view per space, in the game's space order: a record's cameraIndex
    // picks its view here.
    std::vector<Transform> cameraViews;
    std::vector<SpriteDrawRecord> sprites;
    std::vector<TextDrawRequest> texts;

    // Starts a new frame: every list emptied, their storage kept.
    void Reset(uint32_t frameNumber);
    // Back to a new buffer's state (both counters 0).
    void Clear();
    // Larger depth first. A depth that is not a number (scripts can set one)
    // goes after every other, and equal depths keep their queue order, so the
    // order is the same every frame whatever the depths hold.
    void SortByDepth();
};

} // namespace Trel
