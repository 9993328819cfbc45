#include "graphics/render_buffer.h"

#include <algorithm>
#include <cmath>

namespace Trel {

void RenderBuffer::Reset(uint32_t frameNumber) {
    frame = frameNumber;
    cameraViews.clear();
    sprites.clear();
    texts.clear();
}

void RenderBuffer::Clear() {
    Reset(0);
    stamp = 0;
}

void RenderBuffer::SortByDepth() {
    // A plain "greater than" is no ordering once a NaN is among the depths;
    // ranking NaN below everything makes it one.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const SpriteDrawRecord& a, const SpriteDrawRecord& b) {
                         if (std::isnan(a.depth))
                             return false;
                         return std::isnan(b.depth) || a.depth > b.depth;
                     });
}

} // namespace Trel
