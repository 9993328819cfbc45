/*
 * Tests TextLayer, which resolves font families to files and lays text out as glyph quads in
 * pixels. Their UVs index a square coverage atlas. A layer resolves and lays out nothing until
 * started, so the fixture starts one and fails the test if it cannot.
 */
#include "platform/text/text_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Trel::platform {
namespace {

class TextLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(layer.Start(error)) << error;
    }
    TextLayer layer;
};

TEST_F(TextLayerTest, UnknownFamiliesFallBackToTheSansFace) {
    const std::string sans = layer.FontFile("sans-serif");
    ASSERT_FALSE(sans.empty());
    // Unknown families such as these two resolve to the same file as sans-serif rather than to
    // nothing.
    EXPECT_EQ(layer.FontFile("Ariel"), sans);
    EXPECT_EQ(layer.FontFile("No Such Family 123"), sans);
    // A family fontconfig knows (or aliases) still gets its own face.
    EXPECT_NE(layer.FontFile("monospace"), sans);
}

TEST_F(TextLayerTest, SizesThatAreNotFinitePositiveNumbersDrawNothing) {
    // 1e30 is refused along with zero, negatives, NaN and infinity, while 0.5 still yields a quad.
    const float sizes[] = {0.0f, -12.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 1e30f};
    for (float size : sizes)
        EXPECT_TRUE(layer.Layout("Ariel", size, "Hello", 0, 0).empty()) << size;
    EXPECT_EQ(layer.Layout("Ariel", 0.5f, "H", 0, 0).size(), 1u); // small but positive
}

TEST_F(TextLayerTest, TextHangsFromItsTopLeftOnTheAscender) {
    LineMetrics metrics;
    ASSERT_TRUE(layer.Metrics("Ariel", 50.0f, metrics));
    EXPECT_GT(metrics.ascender, 30.0f);
    EXPECT_GT(metrics.lineHeight, metrics.ascender);
    struct Case {
        float x, y;
    };
    const Case cases[] = {{0, 0}, {10, 20}, {-5, 300}};
    for (const Case& c : cases) {
        const std::vector<GlyphQuad> quads = layer.Layout("Ariel", 50.0f, "H", c.x, c.y);
        ASSERT_EQ(quads.size(), 1u);
        const GlyphQuad& h = quads[0];
        // "H" sits on the baseline, a little right of the pen, below the top.
        EXPECT_EQ(h.bottom, std::round(c.y + metrics.ascender)) << c.x << "," << c.y;
        EXPECT_GE(h.left, c.x);
        EXPECT_LT(h.left, c.x + 10.0f);
        EXPECT_GE(h.top, c.y);
        EXPECT_LT(h.top, c.y + metrics.ascender);
    }
}

TEST_F(TextLayerTest, GlyphsAdvanceAlongTheLineAndNewlinesStartANewOne) {
    LineMetrics metrics;
    ASSERT_TRUE(layer.Metrics("Ariel", 20.0f, metrics));
    const std::vector<GlyphQuad> line = layer.Layout("Ariel", 20.0f, "H H", 0, 0);
    ASSERT_EQ(line.size(), 2u); // the blank advances but draws nothing
    EXPECT_GT(line[1].left, line[0].right);
    EXPECT_EQ(line[1].top, line[0].top);

    const std::vector<GlyphQuad> lines = layer.Layout("Ariel", 20.0f, "H\nH", 0, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].left, lines[0].left);
    // The step between lines is one line height, allowed a pixel for rounding.
    EXPECT_NEAR(lines[1].top - lines[0].top, metrics.lineHeight, 1.0f);
}

// The share of a quad's atlas cell that has any coverage.
float Covered(const GlyphAtlas& atlas, const GlyphQuad& quad) {
    // UVs are fractions of the atlas side, so multiplying by Side gives the cell's texel bounds.
    // Every texel with nonzero coverage counts, and the count is divided by the cell's area.
    const float side = static_cast<float>(atlas.Side());
    const int x0 = static_cast<int>(quad.u0 * side), x1 = static_cast<int>(quad.u1 * side);
    const int y0 = static_cast<int>(quad.v0 * side), y1 = static_cast<int>(quad.v1 * side);
    int covered = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            covered += atlas.At(x, y) > 0 ? 1 : 0;
    return static_cast<float>(covered) / static_cast<float>((x1 - x0) * (y1 - y0));
}

TEST_F(TextLayerTest, QuadsPointAtTheirGlyphInTheAtlas) {
    const std::vector<GlyphQuad> quads = layer.Layout("Ariel", 30.0f, "Wo", 0, 0);
    ASSERT_EQ(quads.size(), 2u);
    for (const GlyphQuad& quad : quads) {
        // The test takes the default atlas to be 1024 texels wide, so a UV span times 1024 must
        // equal the quad's size in pixels, one texel per pixel.
        EXPECT_EQ((quad.u1 - quad.u0) * 1024.0f, quad.right - quad.left);
        EXPECT_EQ((quad.v1 - quad.v0) * 1024.0f, quad.bottom - quad.top);
        // More than a fifth of the cell covered shows the UVs land on the drawn glyph.
        EXPECT_GT(Covered(layer.Atlas(), quad), 0.2f);
    }
}

TEST(TextLayer, AFullAtlasStartsAgainAndKeepsTheTextBeingLaidOut) {
    TextLayer small(96);
    std::string error;
    ASSERT_TRUE(small.Start(error)) << error;
    // Each text alone fits; together they overflow the atlas.
    const std::vector<GlyphQuad> first = small.Layout("Ariel", 40.0f, "ABCD", 0, 0);
    ASSERT_EQ(first.size(), 4u);
    // This text overflows the 96-texel atlas, which starts over, and its own glyphs must still be
    // present.
    const std::vector<GlyphQuad> second = small.Layout("Ariel", 40.0f, "WXYZ", 0, 0);
    ASSERT_EQ(second.size(), 4u);
    for (const GlyphQuad& quad : second)
        EXPECT_GT(Covered(small.Atlas(), quad), 0.1f);
    // A glyph larger than the whole atlas is not drawn, but still advances.
    const std::vector<GlyphQuad> huge = small.Layout("Ariel", 400.0f, "H", 0, 0);
    EXPECT_TRUE(huge.empty());
}

TEST(TextLayer, TextIsUtf8WithStrayBytesTakenAsLatin1) {
    struct Case {
        std::string text;
        std::u32string points;
    };
    // Valid sequences of one to four bytes decode to their code point. When a sequence is cut off,
    // overlong, a surrogate or broken, its first byte becomes the Latin-1 character of that value.
    // Decoding then resumes at the next byte, as the trailing x shows.
    const Case cases[] = {
        {"Ab", U"Ab"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"caf\xE9", U"caf\u00E9"},               // Latin-1 byte
        {"\xC3", U"\u00C3"},                     // cut-off sequence
        {"\xC0\xAF", U"\u00C0\u00AF"},           // overlong form
        {"\xED\xA0\x80", U"\u00ED\u00A0\u0080"}, // surrogate
        {"\xE2\x82x", U"\u00E2\u0082x"},         // broken continuation
    };
    for (const Case& c : cases) {
        const std::vector<char32_t> points = DecodeText(c.text);
        EXPECT_EQ(std::u32string(points.begin(), points.end()), c.points);
    }
}

TEST(TextLayer, NothingIsLaidOutBeforeStart) {
    // An unstarted layer returns empty results instead of failing.
    TextLayer idle;
    EXPECT_FALSE(idle.Started());
    EXPECT_TRUE(idle.Layout("Ariel", 12.0f, "Hello", 0, 0).empty());
    EXPECT_TRUE(idle.FontFile("Ariel").empty());
}

} // namespace
} // namespace Trel::platform
