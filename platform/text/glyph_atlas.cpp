/*
 * Packs glyph cells onto shelves in one square 8-bit image. Reserve fills a shelf left to right
 * and, when a row is full, opens the next shelf below its tallest cell. Write copies coverage in
 * and widens the changed row band, Clear forgets every cell, and TakeChanges empties the band
 * after an upload.
 */
#include "platform/text/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace Trel::platform {

namespace {
// Blank pixels between cells, so linear filtering never reads a neighbour.
constexpr int gap = 1;
} // namespace

GlyphAtlas::GlyphAtlas(int side)
    : side_(side), pixels_(static_cast<size_t>(side) * static_cast<size_t>(side), 0),
      changedBottom_(side) {}

bool GlyphAtlas::Fits(int width, int height) const {
    return width >= 0 && height >= 0 && width + gap <= side_ && height + gap <= side_;
}

bool GlyphAtlas::Reserve(int width, int height, int& x, int& y) {
    if (!Fits(width, height))
        return false;
    // Each cell starts one gap past the last: on a 64-pixel side, a 10-wide cell at shelfX 0 lands
    // at x 1 and the next at x 12.
    if (shelfX_ + width + gap > side_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height + gap > side_)
        return false;
    x = shelfX_ + gap;
    y = shelfY_ + gap;
    shelfX_ += width + gap;
    shelfHeight_ = std::max(shelfHeight_, height + gap);
    return true;
}

void GlyphAtlas::Write(int x, int y, int width, int height, const uint8_t* rows, int pitch) {
    for (int row = 0; row < height; ++row)
        std::memcpy(&pixels_[static_cast<size_t>((y + row) * side_ + x)], rows + row * pitch,
                    static_cast<size_t>(width));
    changedTop_ = std::min(changedTop_, y);
    changedBottom_ = std::max(changedBottom_, y + height);
}

void GlyphAtlas::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    changedTop_ = 0;
    changedBottom_ = side_;
}

void GlyphAtlas::TakeChanges() {
    changedTop_ = side_;
    changedBottom_ = 0;
}

} // namespace Trel::platform
