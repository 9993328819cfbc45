// Draws text through OpenGL: these need a display (scripts/test runs them
// under Xvfb). Their names start with "GL".
#include "device_fixture.h"
#include "gl_window.h"
#include "graphics/text_renderer.h"

#include <algorithm>

namespace Trel::testing {
namespace {

// Where the drawn pixels of a frame lie.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
};

class GLText : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!GLWindow::HasDisplay())
            GTEST_SKIP() << "no display";
        screen = std::make_unique<GLWindow>("GL text test", platform::WindowSize{1920, 1080});
        ASSERT_TRUE(device.Initialize(*screen->window));
        ASSERT_TRUE(text.Start()) << capture.console.text;
        device.clearColour = {0.0f, 0.0f, 0.0f, 1.0f};
        device.ClearBackBuffer();
    }
    void TearDown() override {
        text.Release(device);
        device.ReleaseAll();
        screen.reset();
    }

    // Pixels whose chosen channel rose above the black background.
    InkBox Ink(int channel = -1) {
        const std::vector<uint8_t> rgba = device.ReadBackBuffer();
        const int width = static_cast<int>(device.width);
        InkBox box;
        for (size_t i = 0; i < rgba.size() / 4; ++i) {
            const uint8_t* p = &rgba[i * 4];
            const int value = channel < 0 ? std::max({p[0], p[1], p[2]}) : p[channel];
            if (value < 128)
                continue;
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            box.count += 1;
        }
        return box;
    }

    ConsoleCapture capture;
    std::unique_ptr<GLWindow> screen;
    GraphicsDevice device;
    TextRenderer text;
};

TEST_F(GLText, TextHangsFromItsTopLeftCorner) {
    struct Case {
        float x, y;
    };
    const Case cases[] = {{0, 0}, {700, 400}};
    for (const Case& c : cases) {
        device.ClearBackBuffer();
        text.DrawString(device, "Ariel", 50.0f, "HHH", c.x, c.y, 0xFFFFFFFFu);
        const InkBox ink = Ink();
        ASSERT_FALSE(ink.Empty()) << c.x << "," << c.y;
        // Capital letters start just right of x and a little below y (the
        // space above a capital inside the ascender).
        EXPECT_GE(ink.left, c.x);
        EXPECT_LT(ink.left, c.x + 10);
        EXPECT_GT(ink.top, c.y);
        EXPECT_LT(ink.top, c.y + 25);
        EXPECT_GT(ink.right, c.x + 60);
        EXPECT_LT(ink.bottom, c.y + 60);
    }
}

TEST_F(GLText, GlyphsAreUprightAndNotMirrored) {
    // "L": its bar is at the bottom, its stem on the left.
    text.DrawString(device, "Ariel", 120.0f, "L", 200, 200, 0xFFFFFFFFu);
    const InkBox ink = Ink();
    ASSERT_FALSE(ink.Empty());
    const std::vector<uint8_t> rgba = device.ReadBackBuffer();
    const auto lit = [&](int x, int y) {
        return rgba[(static_cast<size_t>(y) * device.width + static_cast<size_t>(x)) * 4] > 128;
    };
    const int nearBottom = ink.bottom - 2, nearTop = ink.top + 2;
    const int nearLeft = ink.left + 2, nearRight = ink.right - 2;
    EXPECT_TRUE(lit(nearRight, nearBottom));
    EXPECT_FALSE(lit(nearRight, nearTop));
    EXPECT_TRUE(lit(nearLeft, nearTop));
}

TEST_F(GLText, ColourIsPackedRedInTheLowestByte) {
    struct Case {
        uint32_t packed;
        int channel; // the one channel that shows
    };
    const Case cases[] = {{0xFF0000FFu, 0}, {0xFF00FF00u, 1}, {0xFFFF0000u, 2}};
    for (const Case& c : cases) {
        device.ClearBackBuffer();
        text.DrawString(device, "Ariel", 40.0f, "Wm", 100, 100, c.packed);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(Ink(channel).Empty(), channel != c.channel)
                << std::hex << c.packed << " channel " << channel;
    }
    // Alpha 0 draws nothing.
    device.ClearBackBuffer();
    text.DrawString(device, "Ariel", 40.0f, "Wm", 100, 100, 0x00FFFFFFu);
    EXPECT_TRUE(Ink().Empty());
}

// The atlas is uploaded once and then only where glyphs were added since:
// a glyph first drawn after others, on their row of the atlas or on a new
// one, still shows.
TEST_F(GLText, GlyphsAddedAfterTheFirstUploadShow) {
    struct Case {
        const char* earlier;
        float earlierSize;
    };
    // Large capitals fill the atlas's first rows, so that "W" lands lower.
    const Case cases[] = {{"i", 40.0f}, {"ABCDEFGHIJKLMNOPQRS", 200.0f}};
    for (const Case& c : cases) {
        TextRenderer fresh;
        ASSERT_TRUE(fresh.Start());
        fresh.DrawString(device, "Ariel", c.earlierSize, c.earlier, 0, 0, 0xFFFFFFFFu);
        device.ClearBackBuffer();
        fresh.DrawString(device, "Ariel", 60.0f, "W", 300, 300, 0xFFFFFFFFu);
        const InkBox ink = Ink();
        fresh.Release(device);
        ASSERT_FALSE(ink.Empty()) << c.earlier;
        EXPECT_GT(ink.right - ink.left, 40) << c.earlier;
        EXPECT_GT(ink.bottom - ink.top, 30) << c.earlier;
    }
}

TEST_F(GLText, SizesThatAreNotFinitePositiveNumbersDrawNothing) {
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        text.DrawString(device, "Ariel", size, "Hello", 100, 100, 0xFFFFFFFFu);
        EXPECT_TRUE(Ink().Empty()) << size;
    }
}

} // namespace
} // namespace Trel::testing
