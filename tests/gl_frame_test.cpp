// Draws whole frames through OpenGL: these need a display, of any size (the
// frames are drawn into a hidden window of 1920x1080). Their names start
// with "GL".
#include "core/camera.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "device_fixture.h"
#include "gl_window.h"
#include "graphics/debug_draw.h"
#include "graphics/graphics_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include <sys/stat.h>

namespace Trel::testing {
namespace {

struct Pixel {
    int r, g, b;
};

Transform CameraView(Vector2 at, float size) {
    Camera camera;
    camera.transform.translation = at;
    camera.size = size;
    return camera.GetViewTransform();
}

// A game that is never run: it holds the content maps and the data folder the
// renderer reads; the renderer draws into a real window.
class GLFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!GLWindow::HasDisplay())
            GTEST_SKIP() << "no display";
        owner = std::make_unique<Game>();
        // The built game's folder holds the data folder with the shaders.
        owner->exeFolder = std::filesystem::path(TREL_GAME_PATH).parent_path().string();
        owner->dataFolder = std::string("/") + TREL_DATA_FOLDER + "/";
        screen = std::make_unique<GLWindow>("GL frame test", platform::WindowSize{1920, 1080});
        ASSERT_TRUE(graphics.Initialize(*screen->window)) << capture.console.text;
        width = static_cast<int>(graphics.device->width);
        height = static_cast<int>(graphics.device->height);
        ASSERT_EQ(width, 1920);
        ASSERT_EQ(height, 1080);
    }
    void TearDown() override {
        if (graphics.device)
            graphics.Shutdown();
        screen.reset();
        owner.reset();
    }

    std::vector<uint8_t> Draw(const RenderBuffer& buffer, bool loading = false) {
        graphics.Render(buffer, loading);
        return graphics.device->ReadBackBuffer();
    }

    Pixel At(const std::vector<uint8_t>& rgba, int x, int y) const {
        const size_t at =
            (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }

    // The box around the pixels brighter than the threshold on every channel.
    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        bool Empty() const { return right < 0; }
    };
    Box Bright(const std::vector<uint8_t>& rgba, int threshold = 200) const {
        Box box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = At(rgba, x, y);
                if (std::min({p.r, p.g, p.b}) <= threshold)
                    continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        return box;
    }

    // Draws an empty frame and counts the pixels that are not the clear colour.
    size_t PixelsOffTheClearColour() {
        RenderBuffer buffer;
        buffer.cameraViews.push_back(CameraView({0, 0}, 15));
        const std::vector<uint8_t> frame = Draw(buffer);
        // 0.508 of 255.
        const Pixel grey{130, 130, 130};
        size_t wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = At(frame, x, y);
                wrong += std::abs(p.r - grey.r) > 1 || std::abs(p.g - grey.g) > 1 ||
                         std::abs(p.b - grey.b) > 1;
            }
        return wrong;
    }

    ConsoleCapture capture;
    std::unique_ptr<Game> owner;
    std::unique_ptr<GLWindow> screen;
    GraphicsManager graphics;
    int width = 0;
    int height = 0;
};

void ExpectNear(Pixel actual, Pixel expected, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, 3) << where;
    EXPECT_NEAR(actual.g, expected.g, 3) << where;
    EXPECT_NEAR(actual.b, expected.b, 3) << where;
}

TextDrawRequest Text(const std::string& text, float x, float y, bool screenSpace) {
    return TextDrawRequest{text, "Ariel", 50.0f, 0xFFFFFFFFu, x, y, 0, screenSpace};
}

TEST_F(GLFrame, AnEmptyBufferIsTheClearColourEverywhere) {
    EXPECT_EQ(PixelsOffTheClearColour(), 0u);
}

// Shaders are content: a game shipped without them still shows its frames.
TEST_F(GLFrame, WithoutTheShaderFolderAFrameIsStillTheClearColour) {
    graphics.Shutdown();
    owner->dataFolder = "/NoSuchDataFolder/";
    ASSERT_TRUE(graphics.Initialize(*screen->window)) << capture.console.text;
    EXPECT_EQ(Count(capture.console.text, "FAILED TO COMPILE VERTEX SHADER") +
                  Count(capture.console.text, "FAILED TO COMPILE PIXEL SHADER"),
              13)
        << capture.console.text;
    EXPECT_EQ(PixelsOffTheClearColour(), 0u);
}

TEST_F(GLFrame, TheLoadingFrameIsBlackWithWhiteTextNearTheCentre) {
    RenderBuffer buffer;
    buffer.texts.push_back(Text("Loading...", static_cast<float>(width / 2 - 100),
                                static_cast<float>(height / 2), true));
    const std::vector<uint8_t> frame = Draw(buffer, true);
    ExpectNear(At(frame, 10, 10), {0, 0, 0}, "corner");
    ExpectNear(At(frame, 1900, 1000), {0, 0, 0}, "corner");
    const Box text = Bright(frame);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.left, 860);
    EXPECT_LT(text.left, 880);
    EXPECT_GT(text.top, 540);
    EXPECT_LT(text.bottom, 610);
    EXPECT_GT(text.right, 1000);
}

TEST_F(GLFrame, ScreenTextHangsFromTheTopLeftAndCameraTextFromTheCameraPosition) {
    RenderBuffer buffer;
    buffer.cameraViews.push_back(CameraView({40, -7}, 15));
    buffer.texts.push_back(Text("HH", 0, 0, true));
    Box box = Bright(Draw(buffer));
    ASSERT_FALSE(box.Empty());
    EXPECT_LT(box.left, 10);
    EXPECT_LT(box.top, 20);
    EXPECT_LT(box.bottom, 60);

    buffer.texts = {Text("HH", 40, -7, false)};
    box = Bright(Draw(buffer));
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.left, 960);
    EXPECT_LT(box.left, 970);
    EXPECT_GT(box.top, 540);
    EXPECT_LT(box.top, 560);
}

// A 2x2 texture: red top-left, green top-right, blue bottom-left, white
// bottom-right. A turn is counter-clockwise on the screen (y up), about the
// sprite's centre, after its size: a sprite wider than high, turned a
// quarter, stands upright.
TEST_F(GLFrame, ASpriteShowsEachCornerOfItsTextureWhereItsFlipsAndTurnPutIt) {
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GraphicsHandle texture;
    ASSERT_TRUE(graphics.device->CreateTexture(texture, 2, 2, texels));
    const Image image("corners", texture);
    const Pixel red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const float quarter = 1.5707964f;
    struct Case {
        bool flipX, flipY;
        Vector2 camera;
        float rotation;
        Vector2 size;
        Pixel topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {false, false, {0, 0}, 0, {4, 4}, red, green, blue, white},
        {true, false, {0, 0}, 0, {4, 4}, green, red, white, blue},
        {false, true, {0, 0}, 0, {4, 4}, blue, white, red, green},
        {true, true, {0, 0}, 0, {4, 4}, white, blue, green, red},
        {false, false, {3, 2}, 0, {4, 4}, red, green, blue, white},
        {true, true, {-4, 1}, 0, {4, 4}, white, blue, green, red},
        {false, false, {0, 0}, quarter, {6, 2}, red, green, blue, white},
        {false, false, {1, -1}, -quarter, {2, 6}, red, green, blue, white},
        {true, false, {2, 1}, quarter / 3, {6, 3}, green, red, white, blue},
    };
    for (const Case& c : cases) {
        RenderBuffer buffer;
        buffer.cameraViews.push_back(CameraView(c.camera, 10));
        buffer.sprites.emplace_back(&image, 0.0f, 0.0f, c.size.x, c.size.y, c.rotation, 0.0f,
                                    Color{1, 1, 1, 1}, 0.0f, 0.0f, 1.0f, 1.0f, c.flipX, c.flipY, 0,
                                    false, Color{}, 0.0f, false, 1.0f, false);
        const std::vector<uint8_t> frame = Draw(buffer);
        // 10 units high on 1080 pixels: one unit is 108 pixels, seen from the
        // camera; screen rows run down.
        const float cx = 960.0f - c.camera.x * 108.0f, cy = 540.0f + c.camera.y * 108.0f;
        const float cosine = std::cos(c.rotation), sine = std::sin(c.rotation);
        // A point of the sprite before its turn, from its centre, y up.
        const auto at = [&](float x, float y) {
            const float turnedX = x * cosine - y * sine, turnedY = x * sine + y * cosine;
            return At(frame, static_cast<int>(cx + turnedX * 108.0f),
                      static_cast<int>(cy - turnedY * 108.0f));
        };
        const std::string where = std::string("flipX ") + (c.flipX ? "on" : "off") + " flipY " +
                                  (c.flipY ? "on" : "off") + " camera " +
                                  std::to_string(c.camera.x) + "," + std::to_string(c.camera.y) +
                                  " turned " + std::to_string(c.rotation);
        // The middle of each quarter of the sprite.
        const float qx = c.size.x / 4, qy = c.size.y / 4;
        ExpectNear(at(-qx, qy), c.topLeft, where + " top left");
        ExpectNear(at(qx, qy), c.topRight, where + " top right");
        ExpectNear(at(-qx, -qy), c.bottomLeft, where + " bottom left");
        ExpectNear(at(qx, -qy), c.bottomRight, where + " bottom right");
        ExpectNear(at(-c.size.x / 2 - 1, 0), {130, 130, 130}, where + " outside");
    }
    graphics.device->Release(texture);
}

// Sprites of one texture are drawn together, and still each over the ones
// drawn before it: larger depth first, equal depths in queue order.
TEST_F(GLFrame, OverlappingSpritesOfOneTextureShowTheLastDrawnOnTop) {
    const uint8_t white[4] = {255, 255, 255, 255};
    GraphicsHandle texture;
    ASSERT_TRUE(graphics.device->CreateTexture(texture, 1, 1, white));
    const Image image("white", texture);
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    const auto sprite = [&](float x, float depth, Color color) {
        return SpriteDrawRecord(&image, x, 0.0f, 4.0f, 4.0f, 0.0f, depth, color, 0.0f, 0.0f, 1.0f,
                                1.0f, false, false, 0, false, Color{}, 0.0f, false, 1.0f, false);
    };
    RenderBuffer buffer;
    buffer.cameraViews.push_back(CameraView({0, 0}, 10));
    // Three at the centre, each one unit right of the last; the middle one
    // is queued last but lies deepest.
    buffer.sprites = {sprite(-1, 0, red), sprite(1, 0, blue), sprite(0, 5, green)};
    buffer.SortByDepth();
    const std::vector<uint8_t> frame = Draw(buffer);
    // One unit is 108 pixels; the sprites span 2 units each way.
    ExpectNear(At(frame, 960 - 108 * 2, 540), {255, 0, 0}, "red over green on the left");
    ExpectNear(At(frame, 960 - 54, 540), {0, 0, 255}, "blue over red and green");
    ExpectNear(At(frame, 960 + 108 * 2, 540), {0, 0, 255}, "blue over green on the right");
    graphics.device->Release(texture);
}

// A square sprite of the image at (x, 0), glowing when glow has a colour.
SpriteDrawRecord Square(const Image& image, float x, float size, Color color,
                        std::optional<Color> glow, float brightness) {
    return SpriteDrawRecord(&image, x, 0.0f, size, size, 0.0f, 0.0f, color, 0.0f, 0.0f, 1.0f, 1.0f,
                            false, false, 0, glow.has_value(), glow.value_or(Color{}), brightness,
                            false, 1.0f, false);
}

// The glow target adds each glowing sprite's glow colour, times its glow
// image and brightness, to the scene; a sprite drawn over a glow without one
// of its own hides it, and where two glows overlap the later one covers the
// earlier. It is drawn and added only around glowing sprites, yet everywhere
// around each, and once.
TEST_F(GLFrame, AGlowAddsToTheSceneUnlessASpriteDrawnLaterCoversIt) {
    const uint8_t white[4] = {255, 255, 255, 255};
    GraphicsHandle texture;
    ASSERT_TRUE(graphics.device->CreateTexture(texture, 1, 1, white));
    // Its own glow image: the game's image map has no "white_glow".
    const Image& image = owner->resources->images["white"] = Image("white", texture);
    const Color green{0.0f, 1.0f, 0.0f, 1.0f}, blue{0.0f, 0.0f, 1.0f, 1.0f};
    const Color red{1.0f, 0.0f, 0.0f, 1.0f}, greenish{0.0f, 1.0f, 0.5f, 1.0f};
    const struct {
        std::vector<SpriteDrawRecord> sprites;
        std::vector<std::pair<float, Pixel>> expected; // at x units from the centre
    } cases[] = {
        // Scene (128, 64, 128) plus glow (0, 128, 64).
        {{Square(image, -1, 4, {0.5f, 0.25f, 0.5f, 1.0f}, greenish, 0.5f),
          Square(image, 2, 4, blue, std::nullopt, 0.5f)},
         {{-2.0f, {128, 192, 192}}, // the glowing sprite
          {0.5f, {0, 0, 255}},      // the plain sprite over the glowing one
          {3.0f, {0, 0, 255}},      // the plain sprite alone
          {-4.0f, {130, 130, 130}}}},
        // Scenes of 128, glows of 64: two glowing sprites overlap, a third
        // is far from them.
        {{Square(image, -5, 2, {0.5f, 0.0f, 0.0f, 1.0f}, green, 0.25f),
          Square(image, -4, 2, {0.0f, 0.0f, 0.5f, 1.0f}, blue, 0.25f),
          Square(image, 5, 2, {0.5f, 0.5f, 0.0f, 1.0f}, red, 0.25f)},
         {{-5.5f, {128, 64, 0}}, // the first alone
          {-4.5f, {0, 0, 192}},  // the second over the first, added once
          {-3.5f, {0, 0, 192}},  // the second alone
          {5.0f, {192, 128, 0}}, // the one apart
          {0.0f, {130, 130, 130}}}},
    };
    for (const auto& c : cases) {
        RenderBuffer buffer;
        buffer.cameraViews.push_back(CameraView({0, 0}, 10));
        buffer.sprites = c.sprites;
        const std::vector<uint8_t> frame = Draw(buffer);
        for (const auto& [x, expected] : c.expected) {
            // One unit is 108 pixels.
            const Pixel seen = At(frame, 960 + static_cast<int>(x * 108), 540);
            EXPECT_EQ(seen.r, expected.r) << x;
            EXPECT_EQ(seen.g, expected.g) << x;
            EXPECT_EQ(seen.b, expected.b) << x;
        }
    }
    EXPECT_EQ(Count(capture.console.text, "GRAPHICS ERROR"), 0) << capture.console.text;
    graphics.device->Release(texture);
}

// The warm-up draws before a frame's own drawing, into the back buffer and
// the glow target, where the frame covers it: every frame drawn while it
// goes on is the frame drawn without it. The frames glow over the middle of
// the screen, where the warm-up draws, or on both sides of it, and show a
// text and added particles.
TEST_F(GLFrame, FramesDrawnWhileWarmingUpShowNoTraceOfIt) {
    const uint8_t white[4] = {255, 255, 255, 255}, orange[4] = {255, 128, 0, 255};
    GraphicsHandle textures[2];
    for (GraphicsHandle& texture : textures)
        ASSERT_TRUE(graphics.device->CreateTexture(texture, 1, 1, white));
    GraphicsHandle glow;
    ASSERT_TRUE(graphics.device->CreateTexture(glow, 1, 1, orange));
    auto& images = owner->resources->images;
    const Image& first = images["first"] = Image("first", textures[0]);
    images["first_glow"] = Image("first_glow", glow);
    const Image& second = images["second"] = Image("second", textures[1]);
    const Color grey{0.5f, 0.5f, 0.5f, 1.0f}, blue{0.0f, 0.2f, 1.0f, 1.0f};
    const Vector2 at{0.5f, 1.0f}, scale{1.0f, 1.0f};
    const Color added{0.3f, 0.1f, 0.0f, 0.5f};
    const float turn = 0.0f;
    const std::vector<std::vector<SpriteDrawRecord>> cases = {
        {Square(first, 0, 3, grey, blue, 1.0f), Square(second, 2, 1, blue, std::nullopt, 1.0f)},
        {Square(first, -3, 1, grey, blue, 1.0f), Square(second, 3, 1, grey, blue, 1.0f)},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        RenderBuffer buffer;
        buffer.cameraViews.push_back(CameraView({0, 0}, 10));
        buffer.sprites = cases[c];
        buffer.QueueParticles(&second, &at, &added, &scale, &turn, 1, true, 0.0f, 0, false, false);
        buffer.texts.push_back(Text("Warm", 900, 500, true));
        const std::vector<uint8_t> without = Draw(buffer);
        graphics.QueueWarmUp();
        int frames = 0;
        for (; frames < 100 && graphics.WarmingUp(); ++frames)
            ASSERT_TRUE(Draw(buffer) == without) << "case " << c << ", frame " << frames;
        EXPECT_FALSE(graphics.WarmingUp());
        EXPECT_GT(frames, 0);
    }
    EXPECT_EQ(Count(capture.console.text, "GRAPHICS ERROR"), 0) << capture.console.text;
    for (GraphicsHandle& texture : textures)
        graphics.device->Release(texture);
    graphics.device->Release(glow);
}

// An additive emitter adds its particles' colour, weighed by their alpha,
// onto what lies behind, so overlapping particles add up; a plain one blends
// by alpha like a sprite.
TEST_F(GLFrame, AdditiveParticlesAddOntoWhatLiesBehind) {
    const uint8_t white[4] = {255, 255, 255, 255};
    GraphicsHandle texture;
    ASSERT_TRUE(graphics.device->CreateTexture(texture, 1, 1, white));
    const Image image("white", texture);
    const Color half{0.4f, 0.2f, 0.0f, 0.5f};
    const Vector2 positions[] = {{-3, 0}, {-3, 0}, {3, 0}};
    const Color colors[] = {half, half, half};
    const Vector2 scales[] = {{2, 2}, {2, 2}, {2, 2}};
    const float rotations[3] = {};
    RenderBuffer buffer;
    buffer.cameraViews.push_back(CameraView({0, 0}, 10));
    // Two additive particles on one spot on the left, one blended on the right.
    buffer.QueueParticles(&image, positions, colors, scales, rotations, 2, true, 0.0f, 0, false,
                          false);
    buffer.QueueParticles(&image, positions + 2, colors + 2, scales + 2, rotations + 2, 1, false,
                          0.0f, 0, false, false);
    buffer.SortByDepth();
    const std::vector<uint8_t> frame = Draw(buffer);
    // The clear colour is 130 on every channel; (0.2, 0.1, 0) added twice.
    ExpectNear(At(frame, 960 - 108 * 3, 540), {130 + 102, 130 + 51, 130}, "two added");
    ExpectNear(At(frame, 960 + 108 * 3, 540), {116, 90, 65}, "blended");
    ExpectNear(At(frame, 960, 540), {130, 130, 130}, "between them");
    EXPECT_EQ(Count(capture.console.text, "GRAPHICS ERROR"), 0) << capture.console.text;
    graphics.device->Release(texture);
}

// Debug figures come last, over the sprites, and only on frames with debug
// drawing on; a frame after them draws its sprites from the quad again.
TEST_F(GLFrame, ADebugBoxIsAnOutlineDrawnOnlyWhileDebugDrawingIsOn) {
    owner->debugDraw = std::make_unique<DebugDraw>();
    RenderBuffer buffer;
    buffer.cameraViews.push_back(CameraView({0, 0}, 10));
    // 4 by 2 units at the origin, in white.
    buffer.debugBoxes.push_back({{0, 0}, {4, 2}, 0.0f, {1, 1, 1, 1}, 0});

    graphics.debugDrawing = false;
    EXPECT_TRUE(Bright(Draw(buffer)).Empty());

    graphics.debugDrawing = true;
    const std::vector<uint8_t> frame = Draw(buffer);
    // One unit is 108 pixels.
    const Box box = Bright(frame);
    ASSERT_FALSE(box.Empty());
    EXPECT_NEAR(box.left, 960 - 216, 2);
    EXPECT_NEAR(box.right, 960 + 216, 2);
    EXPECT_NEAR(box.top, 540 - 108, 2);
    EXPECT_NEAR(box.bottom, 540 + 108, 2);
    ExpectNear(At(frame, 960, 540), {130, 130, 130}, "inside the outline");
    ExpectNear(At(frame, 960, box.top), {255, 255, 255}, "on the top edge");
    ExpectNear(At(frame, box.left, 540), {255, 255, 255}, "on the left edge");

    // A line 4 units long, 3 units above the origin.
    buffer.debugBoxes.clear();
    buffer.debugLines.push_back({{-4, 3}, {4, 4}, 0.0f, {1, 1, 1, 1}, 0});
    const Box line = Bright(Draw(buffer));
    ASSERT_FALSE(line.Empty());
    EXPECT_NEAR(line.left, 960 - 108 * 6, 2);
    EXPECT_NEAR(line.right, 960 - 108 * 2, 2);
    EXPECT_NEAR(line.top, 540 - 108 * 3, 1);
    EXPECT_NEAR(line.bottom, 540 - 108 * 3, 1);

    const uint8_t white[4] = {255, 255, 255, 255};
    GraphicsHandle texture;
    ASSERT_TRUE(graphics.device->CreateTexture(texture, 1, 1, white));
    const Image image("white", texture);
    RenderBuffer sprites;
    sprites.cameraViews.push_back(CameraView({0, 0}, 10));
    sprites.sprites.emplace_back(&image, 0.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0.0f, Color{1, 1, 1, 1},
                                 0.0f, 0.0f, 1.0f, 1.0f, false, false, 0, false, Color{}, 0.0f,
                                 false, 1.0f, false);
    const Box sprite = Bright(Draw(sprites));
    EXPECT_NEAR(sprite.left, 960 - 216, 2);
    EXPECT_NEAR(sprite.bottom, 540 + 216, 2);
    EXPECT_EQ(Count(capture.console.text, "GRAPHICS ERROR"), 0) << capture.console.text;
    graphics.device->Release(texture);
}

// Shaders compiled once are made from the driver's binaries in later starts;
// binaries the driver refuses, though whole files, are compiled again and
// written anew. The frame is the same pixel for pixel every time.
TEST_F(GLFrame, ShadersFromTheirCacheOrRebuiltFromADamagedOneDrawTheSameFrame) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "trel-cache-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path home = pattern;
    setenv("XDG_CACHE_HOME", pattern.c_str(), 1);
    const fs::path folder = home / "quorvane" / "programs";
    const auto files = [&] {
        std::map<fs::path, ino_t> made;
        std::error_code none;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, none)) {
            struct stat status {};
            if (stat(entry.path().c_str(), &status) == 0)
                made[entry.path()] = status.st_ino;
        }
        return made;
    };
    // A renderer of its own for each start; the fixture's goes first.
    graphics.Shutdown();
    const auto frame = [&] {
        GraphicsManager renderer;
        EXPECT_TRUE(renderer.Initialize(*screen->window));
        const uint8_t texels[16] = {255, 0, 0,   255, 0,   255, 0,   255,
                                    0,   0, 255, 255, 255, 255, 255, 255};
        GraphicsHandle texture;
        EXPECT_TRUE(renderer.device->CreateTexture(texture, 2, 2, texels));
        const Image& image = owner->resources->images["corners"] = Image("corners", texture);
        RenderBuffer buffer;
        buffer.cameraViews.push_back(CameraView({0, 0}, 10));
        buffer.sprites = {Square(image, -2, 3, {1, 1, 1, 1}, Color{0, 1, 0, 1}, 0.5f),
                          Square(image, 2, 3, {1, 1, 1, 0.5f}, std::nullopt, 0.0f)};
        buffer.texts.push_back(Text("HH", 0, 0, true));
        renderer.Render(buffer, false);
        std::vector<uint8_t> drawn = renderer.device->ReadBackBuffer();
        renderer.device->Release(texture);
        renderer.Shutdown();
        return drawn;
    };

    const std::vector<uint8_t> compiled = frame();
    const std::map<fs::path, ino_t> written = files();
    // Eleven shaders, two debug ones, the sprite shader's builds for the
    // window and for the glow target, and the text's two.
    EXPECT_EQ(written.size(), 17u);

    EXPECT_TRUE(frame() == compiled) << "made from the cache";
    EXPECT_EQ(files(), written) << "a program made from its binary is not written again";

    for (const auto& [path, inode] : written) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        in.close();
        ASSERT_GT(bytes.size(), 40u);
        // A byte in the middle of the driver's binary, the file's checksum
        // (its last eight bytes, FNV-1a) made to match.
        bytes[bytes.size() - 24] ^= 0x5A;
        uint64_t hash = 14695981039346656037ull;
        for (size_t i = 0; i + 8 < bytes.size(); ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
        std::memcpy(bytes.data() + bytes.size() - 8, &hash, 8);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(frame() == compiled) << "rebuilt from the damaged cache";
    const std::map<fs::path, ino_t> rewritten = files();
    EXPECT_EQ(rewritten.size(), written.size());
    for (const auto& [path, inode] : rewritten)
        EXPECT_NE(written.at(path), inode) << path << " was not written again";
    EXPECT_EQ(Count(capture.console.text, "GRAPHICS ERROR"), 0) << capture.console.text;
    std::error_code ignored;
    fs::remove_all(home, ignored);
}

} // namespace
} // namespace Trel::testing
