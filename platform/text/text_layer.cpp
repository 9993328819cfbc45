#include "platform/text/text_layer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace Trel::platform {

namespace {

// Beyond this size a single glyph outgrows any atlas, and the 26.6 fixed
// point FreeType takes would overflow.
constexpr float largestSize = 8192.0f;

struct Glyph {
    bool inAtlas = false; // false: nothing to draw (blank, or too large)
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int left = 0; // bitmap offset from the pen, pixels right
    int top = 0;  // bitmap offset from the baseline, pixels up
    float advance = 0.0f;
};

// The length of the UTF-8 sequence starting with `lead`, 0 when it cannot
// start one.
int SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::vector<char32_t> DecodeText(const std::string& text) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : SequenceLength(lead);
        char32_t point = lead;
        bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
        if (valid && length > 1) {
            point = lead & (0x7F >> length);
            for (int k = 1; k < length && valid; ++k) {
                const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
                valid = (next & 0xC0) == 0x80;
                point = (point << 6) | (next & 0x3F);
            }
            // Overlong forms, surrogates and points past Unicode.
            const char32_t smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
            valid = valid && point >= smallest && point <= 0x10FFFF &&
                    !(point >= 0xD800 && point <= 0xDFFF);
        }
        if (!valid) {
            points.push_back(lead);
            i += 1;
            continue;
        }
        points.push_back(point);
        i += static_cast<size_t>(length);
    }
    return points;
}

struct TextLayer::Fonts {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    // Faces by file and face index; families point into them.
    std::map<std::pair<std::string, int>, FT_Face> faces;
    std::unordered_map<std::string, FT_Face> byFamily;
    std::unordered_map<FT_Face, std::string> files;
    FT_Face fallback = nullptr;
    // Glyphs by face, size (26.6) and code point; emptied with the atlas.
    std::map<std::tuple<FT_Face, long, char32_t>, Glyph> glyphs;

    ~Fonts() {
        for (auto& entry : faces)
            FT_Done_Face(entry.second);
        if (library)
            FT_Done_FreeType(library);
        if (config)
            FcConfigDestroy(config);
    }

    FT_Face Open(const std::string& file, int index) {
        const auto key = std::make_pair(file, index);
        const auto found = faces.find(key);
        if (found != faces.end())
            return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), index, &face) != 0)
            return nullptr;
        faces.emplace(key, face);
        files.emplace(face, file);
        return face;
    }

    // fontconfig's best match for a family; families it does not know get
    // its default, a sans face.
    FT_Face Match(const std::string& family) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        FT_Face face = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            face = Open(reinterpret_cast<const char*>(file), index);
        }
        if (match)
            FcPatternDestroy(match);
        return face;
    }

    FT_Face Face(const std::string& family) {
        const auto found = byFamily.find(family);
        if (found != byFamily.end())
            return found->second;
        FT_Face face = Match(family);
        if (!face)
            face = fallback;
        byFamily.emplace(family, face);
        return face;
    }

    // Sets the face to `size` pixels; false for a size it cannot take.
    static bool SetSize(FT_Face face, float size, long& size26) {
        if (!std::isfinite(size) || !(size > 0.0f) || size > largestSize)
            return false;
        size26 = std::lround(size * 64.0f);
        return size26 > 0 && FT_Set_Char_Size(face, 0, size26, 72, 72) == 0;
    }

    // The glyph of a code point at the face's current size, rasterised into
    // the atlas on first use. False when the atlas is too full for it; the
    // glyph's measures are filled in either way. A glyph larger than the
    // whole atlas is kept as one with nothing to draw.
    bool Ensure(FT_Face face, long size26, char32_t point, GlyphAtlas& atlas, Glyph& glyph) {
        const auto key = std::make_tuple(face, size26, point);
        const auto found = glyphs.find(key);
        if (found != glyphs.end()) {
            glyph = found->second;
            return true;
        }
        glyph = Glyph{};
        if (FT_Load_Char(face, point, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
            const bool drawable = glyph.width > 0 && glyph.height > 0 &&
                                  bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
                                  atlas.Fits(glyph.width, glyph.height);
            if (drawable) {
                if (!atlas.Reserve(glyph.width, glyph.height, glyph.x, glyph.y))
                    return false;
                atlas.Write(glyph.x, glyph.y, glyph.width, glyph.height, bitmap.buffer,
                            bitmap.pitch);
                glyph.inAtlas = true;
            }
        }
        glyphs.emplace(key, glyph);
        return true;
    }
};

TextLayer::TextLayer(int atlasSide) : atlas_(atlasSide) {}

TextLayer::~TextLayer() = default;

bool TextLayer::Start(std::string& error) {
    auto fonts = std::make_unique<Fonts>();
    if (FT_Init_FreeType(&fonts->library) != 0) {
        fonts->library = nullptr;
        error = "FreeType could not start";
        return false;
    }
    fonts->config = FcInitLoadConfigAndFonts();
    if (!fonts->config) {
        error = "fontconfig could not load its configuration";
        return false;
    }
    fonts->fallback = fonts->Match("sans-serif");
    if (!fonts->fallback) {
        error = "no sans-serif font is installed";
        return false;
    }
    fonts_ = std::move(fonts);
    return true;
}

bool TextLayer::Started() const {
    return fonts_ != nullptr;
}

std::string TextLayer::FontFile(const std::string& family) {
    if (!fonts_)
        return {};
    return fonts_->files[fonts_->Face(family)];
}

bool TextLayer::Metrics(const std::string& family, float size, LineMetrics& metrics) {
    if (!fonts_)
        return false;
    FT_Face face = fonts_->Face(family);
    long size26 = 0;
    if (!Fonts::SetSize(face, size, size26))
        return false;
    metrics.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    metrics.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    return true;
}

std::vector<GlyphQuad> TextLayer::Layout(const std::string& family, float size,
                                         const std::string& text, float x, float y) {
    std::vector<GlyphQuad> quads;
    LineMetrics metrics;
    if (!Metrics(family, size, metrics))
        return quads;
    FT_Face face = fonts_->Face(family);
    const long size26 = std::lround(size * 64.0f);
    const std::vector<char32_t> points = DecodeText(text);

    // Every glyph of the text goes into the atlas first. When it fills up,
    // it starts again empty (texts drawn earlier were drawn already), once;
    // a glyph that still finds no room is not drawn.
    std::vector<Glyph> glyphs(points.size());
    const auto ensureAll = [&] {
        bool fitted = true;
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i] != U'\n' && !fonts_->Ensure(face, size26, points[i], atlas_, glyphs[i]))
                fitted = false;
        return fitted;
    };
    if (!ensureAll()) {
        atlas_.Clear();
        fonts_->glyphs.clear();
        ensureAll();
    }

    const float side = static_cast<float>(atlas_.Side());
    const bool kerning = FT_HAS_KERNING(face);
    float penX = x;
    float baseline = y + metrics.ascender;
    FT_UInt previous = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i] == U'\n') {
            penX = x;
            baseline += metrics.lineHeight;
            previous = 0;
            continue;
        }
        const FT_UInt index = FT_Get_Char_Index(face, points[i]);
        if (kerning && previous && index) {
            FT_Vector delta{};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                penX += static_cast<float>(delta.x) / 64.0f;
        }
        previous = index;
        const Glyph& glyph = glyphs[i];
        if (glyph.inAtlas) {
            GlyphQuad quad;
            quad.left = std::round(penX) + static_cast<float>(glyph.left);
            quad.top = std::round(baseline) - static_cast<float>(glyph.top);
            quad.right = quad.left + static_cast<float>(glyph.width);
            quad.bottom = quad.top + static_cast<float>(glyph.height);
            quad.u0 = static_cast<float>(glyph.x) / side;
            quad.v0 = static_cast<float>(glyph.y) / side;
            quad.u1 = static_cast<float>(glyph.x + glyph.width) / side;
            quad.v1 = static_cast<float>(glyph.y + glyph.height) / side;
            quads.push_back(quad);
        }
        penX += glyph.advance;
    }
    return quads;
}

} // namespace Trel::platform
