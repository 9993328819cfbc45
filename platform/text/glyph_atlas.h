#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Trel::platform {

// Rasterised glyph coverage packed row by row into one square 8-bit image,
// the texture every text is drawn from.
class GlyphAtlas {
  public:
    explicit GlyphAtlas(int side);

    // Whether a width x height cell fits the empty atlas.
    bool Fits(int width, int height) const;
    // Reserves a width x height cell and gives its top-left corner; false
    // when the atlas has no room left for it.
    bool Reserve(int width, int height, int& x, int& y);
    // Copies a coverage bitmap (rows top-first, `pitch` bytes apart) into a
    // reserved cell.
    void Write(int x, int y, int width, int height, const uint8_t* rows, int pitch);
    // Forgets every cell.
    void Clear();

    int Side() const { return side_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    uint8_t At(int x, int y) const { return pixels_[static_cast<size_t>(y * side_ + x)]; }

    // The rows changed since the drawing side last took them, top first:
    // every change widens the band, and the drawing side empties it once it
    // has uploaded those rows.
    bool Changed() const { return changedTop_ < changedBottom_; }
    int ChangedTop() const { return changedTop_; }
    int ChangedBottom() const { return changedBottom_; }
    void TakeChanges();

  private:
    int side_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    std::vector<uint8_t> pixels_;
    int changedTop_ = 0;
    int changedBottom_;
};

} // namespace Trel::platform
