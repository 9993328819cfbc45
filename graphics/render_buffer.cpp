#include "graphics/render_buffer.h"

#include <algorithm>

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
    std::stable_sort(
        sprites.begin(), sprites.end(),
        [](const SpriteDrawRecord& a, const SpriteDrawRecord& b) { return a.depth > b.depth; });
}

} // namespace Trel
