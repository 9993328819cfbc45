#pragma once

#include "platform/text/glyph_atlas.h"

#include <memory>
#include <string>
#include <vector>

namespace Trel::platform {

// One glyph to draw: a rectangle in pixels (y down) and its cell in the
// atlas, in texture coordinates.
struct GlyphQuad {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
};

// A face's vertical measures at one size, in pixels.
struct LineMetrics {
    float ascender = 0.0f;
    float lineHeight = 0.0f;
};

// Fonts found by family name through fontconfig and rasterised with
// FreeType at the size in pixels, their glyphs cached in one atlas. Knows
// nothing of the GPU: the renderer uploads the atlas and draws the quads.
class TextLayer {
  public:
    explicit TextLayer(int atlasSide = 1024);
    ~TextLayer();
    TextLayer(const TextLayer&) = delete;
    TextLayer& operator=(const TextLayer&) = delete;

    // Starts FreeType and fontconfig and opens the sans face that unknown
    // families fall back to. False, with the reason in `error`, when any of
    // that fails; the layer then lays out nothing.
    bool Start(std::string& error);
    bool Started() const;

    // The font file a family is drawn with: fontconfig's best match, or the
    // sans face when the match cannot be opened. Empty before Start.
    std::string FontFile(const std::string& family);

    // Empty (nothing to draw) for a size that is not a finite positive
    // number or that the face cannot be set to.
    bool Metrics(const std::string& family, float size, LineMetrics& metrics);

    // The quads of `text` with its top-left at (x, y): the first baseline is
    // y + the ascender, each "\n" starts a line one line height lower. Text
    // is UTF-8; a byte that is not part of a UTF-8 sequence stands for
    // itself (Latin-1). Every glyph of the result is in the atlas when this
    // returns, until the next call.
    std::vector<GlyphQuad> Layout(const std::string& family, float size, const std::string& text,
                                  float x, float y);

    const GlyphAtlas& Atlas() const { return atlas_; }
    GlyphAtlas& Atlas() { return atlas_; }

  private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
    GlyphAtlas atlas_;
};

// The code points of UTF-8 text; bytes outside valid sequences are taken as
// Latin-1.
std::vector<char32_t> DecodeText(const std::string& text);

} // namespace Trel::platform
