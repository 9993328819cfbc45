/*
 * Checks how sprite and particle records become GPU instances and draw batches. GetGlowTexture
 * picks the texture a glowing record binds. BuildInstanceBatches walks a RenderBuffer's records in
 * order, drops those it cannot draw, and groups consecutive ones that bind the same state.
 * GlowAreas turns the glowing batches into screen rectangles. The fixture's image map and its two
 * cameras at 1920 by 1080 feed every batch test: one camera is a view scaled 7.5 and the other is
 * collapsed to scale 0; the glow-area test builds its own camera and batches by hand.
 */
#include "graphics/instance_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Trel {
namespace {

// Wraps an index in a texture-kind handle, so expected values compare equal to the handles the
// images hold.
GraphicsHandle Texture(int32_t index) {
    return {textureHandle, index};
}

Image MakeImage(const std::string& name, GraphicsHandle texture) {
    Image image(name, texture);
    return image;
}

struct BatchFixture : ::testing::Test {
    // Map keys, not image names, decide the glow twin: "bolt_glow" holds an image named "bolt".
    // "ghost_glow" and "missing" carry empty handles, giving a twin without a texture and an image
    // with none.
    BatchFixture() {
        images.emplace("bolt", MakeImage("bolt", Texture(1)));
        images.emplace("bolt_glow", MakeImage("bolt", Texture(2)));
        images.emplace("rock", MakeImage("rock", Texture(3)));
        images.emplace("hero_glow", MakeImage("hero_glow", Texture(4)));
        images.emplace("hero_glow_glow", MakeImage("hero_glow", Texture(5)));
        images.emplace("ghost", MakeImage("ghost", Texture(6)));
        images.emplace("ghost_glow", MakeImage("ghost", GraphicsHandle{}));
        images.emplace("missing", MakeImage("missing", GraphicsHandle{}));
        Transform view;
        view.scale = {7.5f, 7.5f};
        Transform collapsed;
        collapsed.scale = {0.0f, 0.0f};
        // Camera 0 is the view scaled 7.5 and camera 1 has zero scale, so records on camera 1 have
        // nothing to draw into.
        cameras = MakeFrameCameras({view, collapsed}, 1920, 1080);
    }

    SpriteDrawRecord Sprite(const std::string& image, bool glow, int32_t camera = 0) {
        SpriteDrawRecord record;
        // A name absent from the map gives a record with no image, which the batch builder must
        // skip.
        record.image = images.count(image) ? &images.at(image) : nullptr;
        record.glowEnabled = glow;
        record.cameraIndex = camera;
        return record;
    }

    std::unordered_map<std::string, Image> images;
    FrameCameras cameras;
};

TEST_F(BatchFixture, GlowTextureIsTheGlowImagesOrTheImagesOwn) {
    struct Case {
        std::string name;
        GraphicsHandle texture;
    };
    const Case cases[] = {
        {"bolt", Texture(2)},      // its "_glow" twin
        {"rock", Texture(3)},      // no twin: its own texture
        {"hero_glow", Texture(5)}, // the suffix goes after the whole name
        {"ghost", Texture(6)},     // a twin without a texture: its own
        {"nothing", GraphicsHandle{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGlowTexture(images, c.name), c.texture) << c.name;
}

// Of eight records only three can be drawn, and each differs from its neighbour in texture or
// glow, so each becomes a batch of one at its own instance index.
TEST_F(BatchFixture, DrawableRecordsAreInstancesInDrawingOrder) {
    RenderBuffer buffer;
    buffer.sprites = {
        Sprite("bolt", true),      // both textures
        Sprite("rock", false),     // one texture
        Sprite("missing", false),  // no texture: skipped
        Sprite("nowhere", false),  // no image: skipped
        Sprite("rock", false, 1),  // camera of size 0: skipped
        Sprite("rock", false, 7),  // past the last camera matrix: skipped
        Sprite("rock", false, -1), // skipped
        Sprite("rock", true, 2),   // no view at 2: the screen matrix draws it
    };
    // Giving the bolt a depth of -1 makes SortByDepth move it after the other records, so it is
    // the last instance though it was queued first.
    buffer.sprites[0].depth = -1.0f;
    buffer.SortByDepth();
    FrameInstances frame;
    BuildInstanceBatches(buffer, cameras, images, frame);
    ASSERT_EQ(frame.batches.size(), 3u);
    ASSERT_EQ(frame.instances.size(), 3u);
    EXPECT_EQ(frame.batches[0].textures[0], Texture(3));
    // A record without glow leaves the second texture slot empty and the batch's glow flag off.
    EXPECT_EQ(frame.batches[0].textures[1], GraphicsHandle{});
    EXPECT_FALSE(frame.batches[0].glow);
    // The glowing rock on camera 2 binds its own texture as glow texture, since "rock" has no
    // twin, and its instance keeps camera index 2.
    EXPECT_EQ(frame.batches[1].textures[1], Texture(3));
    EXPECT_EQ(frame.instances[1].cameraIndex, 2u);
    EXPECT_EQ(frame.batches[2].textures[0], Texture(1));
    EXPECT_EQ(frame.batches[2].textures[1], Texture(2));
    EXPECT_TRUE(frame.batches[2].glow);
    // Every batch here starts at its own instance and holds exactly one.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frame.batches[i].first, i);
        EXPECT_EQ(frame.batches[i].count, 1u);
    }
}

// Runs of records that bind the same textures are one draw each; a change of
// texture, of glow, or of glow texture starts the next.
TEST_F(BatchFixture, ConsecutiveRecordsWithTheSameTexturesShareABatch) {
    RenderBuffer buffer;
    // Seven sprites plus a two-particle emitter give nine instances; the last rock sprite and the
    // emitter after it form one run of three.
    buffer.sprites = {Sprite("rock", false), Sprite("rock", false), Sprite("bolt", false),
                      Sprite("bolt", true),  Sprite("bolt", true),  Sprite("hero_glow", true),
                      Sprite("rock", false)};
    // An emitter of rock draws like a rock sprite without glow.
    const Vector2 positions[] = {{0, 0}, {1, 1}};
    const Color colors[] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    const float rotations[2] = {};
    // The particles land after the sprites already queued; with no SortByDepth call, records keep
    // queue order.
    buffer.QueueParticles(&images.at("rock"), positions, colors, positions, rotations, 2, false,
                          0.0f, 0, false, false);
    FrameInstances frame;
    BuildInstanceBatches(buffer, cameras, images, frame);
    struct Expected {
        uint32_t first, count;
        GraphicsHandle texture, glowTexture;
    };
    // Bolt with and without glow splits into two batches though both bind texture 1, and
    // hero_glow's glow texture 5 ends the glowing bolt run.
    const Expected expected[] = {{0, 2, Texture(3), {}},
                                 {2, 1, Texture(1), {}},
                                 {3, 2, Texture(1), Texture(2)},
                                 {5, 1, Texture(4), Texture(5)},
                                 {6, 3, Texture(3), {}}};
    ASSERT_EQ(frame.batches.size(), std::size(expected));
    EXPECT_EQ(frame.instances.size(), 9u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const InstanceBatch& batch = frame.batches[i];
        EXPECT_EQ(batch.first, expected[i].first) << i;
        EXPECT_EQ(batch.count, expected[i].count) << i;
        EXPECT_EQ(batch.textures[0], expected[i].texture) << i;
        EXPECT_EQ(batch.textures[1], expected[i].glowTexture) << i;
        // In this test a batch glows exactly when it binds a glow texture.
        EXPECT_EQ(batch.glow, expected[i].glowTexture != GraphicsHandle{}) << i;
    }
}

// Additive emitters draw apart from blended records of the same image, and
// share a draw with each other.
TEST_F(BatchFixture, AdditiveParticlesAreBatchesOfTheirOwn) {
    const Vector2 positions[] = {{0, 0}, {1, 1}, {2, 2}};
    const Color colors[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const Vector2 scales[3] = {{1, 1}, {1, 1}, {1, 1}};
    const float rotations[3] = {};
    RenderBuffer buffer;
    buffer.QueueParticles(&images.at("bolt"), positions, colors, scales, rotations, 3, false, 0.0f,
                          0, false, false);
    // The two additive emitters are adjacent and bind the same texture, so they merge into one
    // batch of three starting at instance 3.
    buffer.QueueParticles(&images.at("bolt"), positions, colors, scales, rotations, 2, true, 0.0f,
                          0, false, false);
    buffer.QueueParticles(&images.at("bolt"), positions + 2, colors, scales, rotations, 1, true,
                          0.0f, 0, false, false);
    // This blended bolt sprite follows the additive batch, so it starts a batch of its own, though
    // it binds the same texture as the first batch.
    buffer.sprites.push_back(Sprite("bolt", false));
    // A run past the lists' end draws only what the lists hold.
    buffer.sprites.emplace_back(&images.at("rock"), 5, 4, false, 0.0f, 0, false, false);
    FrameInstances frame;
    BuildInstanceBatches(buffer, cameras, images, frame);
    struct Expected {
        uint32_t first, count;
        bool additive;
        GraphicsHandle texture;
    };
    const Expected expected[] = {
        {0, 3, false, Texture(1)},
        {3, 3, true, Texture(1)},
        {6, 1, false, Texture(1)},
        {7, 1, false, Texture(3)},
    };
    ASSERT_EQ(frame.batches.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(frame.batches[i].first, expected[i].first) << i;
        EXPECT_EQ(frame.batches[i].count, expected[i].count) << i;
        EXPECT_EQ(frame.batches[i].additive, expected[i].additive) << i;
        EXPECT_EQ(frame.batches[i].textures[0], expected[i].texture) << i;
        EXPECT_FALSE(frame.batches[i].glow) << i;
    }
    // Instances follow the particle lists in order. Instances 4 and 5 are the additive emitters'
    // second and third particles, at x 1 and 2. Instance 7 is particle 5 again, drawn by the rock
    // run.
    ASSERT_EQ(frame.instances.size(), 8u);
    EXPECT_EQ(frame.instances[4].translation.x, 1.0f);
    EXPECT_EQ(frame.instances[5].translation.x, 2.0f);
    EXPECT_EQ(frame.instances[7].translation.x, 2.0f);
}

// The glow target is drawn and added only inside these areas: each must hold
// every pixel its glowing quads touch, and no pixel may lie in two of them.
TEST(GlowAreas, HoldEachGlowingQuadWithinTheScreenAndStayApart) {
    Transform view;
    view.scale = {5.0f, 5.0f}; // ten units high: 108 pixels a unit at 1080
    // The view maps world units to pixels around the screen's centre, with y growing downward on
    // screen. A quad of size 2 at the origin spans 216 pixels, from 852 to 1068, and grows by one
    // pixel each way to 851 and 1069.
    const FrameCameras cameras = MakeFrameCameras({view}, 1920, 1080);
    // Builds an instance whose scale is the quad's full width and height in world units, turned by
    // a rotation in radians.
    const auto quad = [](float x, float y, float size, float turn = 0.0f) {
        SpriteInstance instance;
        instance.translation = {x, y};
        instance.scale = {size, size};
        instance.rotation = turn;
        return instance;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Rect = platform::PixelRect;
    // The turned square's box is its 216-pixel side times root two, about 305 pixels, so 807 to
    // 1113 before the extra pixel. The cut quad's centre at x -9.5 lies at 960 - 1026 = -66
    // pixels, so its right edge of 42 grows to 43 and its left edge is clamped to 0.
    const struct {
        const char* what;
        std::vector<SpriteInstance> glowing;
        std::vector<Rect> areas;
    } cases[] = {
        {"a quad, a pixel wider all round", {quad(0, 0, 2)}, {{851, 431, 1069, 649}}},
        {"a turned quad's box", {quad(0, 0, 2, 0.785398f)}, {{806, 386, 1114, 694}}},
        {"off the screen", {quad(100, 0, 2)}, {}},
        {"cut at the screen's edge", {quad(-9.5f, 0, 2)}, {{0, 431, 43, 649}}},
        {"overlapping quads merged", {quad(-1, 0, 2), quad(0, 0, 2)}, {{743, 431, 1069, 649}}},
        {"quads apart stay apart",
         {quad(-4, 0, 2), quad(4, 0, 2)},
         {{419, 431, 637, 649}, {1283, 431, 1501, 649}}},
        {"a box grown by a merge takes in what it then overlaps",
         {quad(-4, 2, 2), quad(-2.5f, 2.2f, 0.5f), quad(-2.6f, 0.5f, 1)},
         {{419, 215, 735, 541}}},
        {"a quad placed by NaN: anywhere", {quad(nan, 0, 2)}, {{0, 0, 1920, 1080}}},
        {"a quad larger than any number of pixels", {quad(0, 0, 1e30f)}, {{0, 0, 1920, 1080}}},
    };
    // In the merge case the small quad at (-2.5, 2.2) spans x 663 to 717 and clears the first box,
    // which ends at 637. The third quad, at x 625 to 733, overlaps the first box and joins it. The
    // grown box then overlaps the small quad, which is merged too, giving 419 to 735.
    for (const auto& c : cases) {
        FrameInstances frame;
        // A quad that does not glow comes first and takes no area.
        frame.instances.push_back(quad(7, 3, 1));
        frame.batches.push_back({0, 1, {}, false, false});
        // The second batch is marked as glowing and covers the case's quads from instance 1 on.
        frame.batches.push_back({1, static_cast<uint32_t>(c.glowing.size()), {}, true, false});
        frame.instances.insert(frame.instances.end(), c.glowing.begin(), c.glowing.end());
        // Areas are asked for the same 1920 by 1080 screen the camera was made for.
        const std::vector<Rect> areas = GlowAreas(frame, cameras, 1920, 1080);
        ASSERT_EQ(areas.size(), c.areas.size()) << c.what;
        for (size_t i = 0; i < areas.size(); ++i) {
            // The GPU's and this rounding may differ by a pixel.
            EXPECT_NEAR(areas[i].left, c.areas[i].left, 1) << c.what;
            EXPECT_NEAR(areas[i].top, c.areas[i].top, 1) << c.what;
            EXPECT_NEAR(areas[i].right, c.areas[i].right, 1) << c.what;
            EXPECT_NEAR(areas[i].bottom, c.areas[i].bottom, 1) << c.what;
        }
    }

    // Many glowing quads apart: their areas (each one a draw) are capped,
    // and together still hold every quad.
    FrameInstances many;
    // Quads 0.2 units wide, about 22 pixels, sit 0.42 units, about 45 pixels, apart along y = -4,
    // so no two touch and, unmerged, they would need 40 areas.
    for (int i = 0; i < 40; ++i)
        many.instances.push_back(quad(-8.5f + 0.42f * static_cast<float>(i), -4, 0.2f));
    many.batches.push_back({0, 40, {}, true, false});
    const std::vector<Rect> areas = GlowAreas(many, cameras, 1920, 1080);
    // The cap forces merging, so an area may take in empty space between quads, but no quad centre
    // may fall in two areas or in none.
    EXPECT_LE(areas.size(), 16u);
    for (const SpriteInstance& instance : many.instances) {
        // Camera 0's mapping gives each quad's centre in pixels, and that centre must lie in
        // exactly one half-open area.
        const Vector2 at = cameras.WorldToPixels(0, instance.translation, 1920, 1080);
        EXPECT_EQ(std::count_if(areas.begin(), areas.end(),
                                [&](const Rect& a) {
                                    return a.left <= at.x && at.x < a.right && a.top <= at.y &&
                                           at.y < a.bottom;
                                }),
                  1)
            << at.x;
    }
}

} // namespace
} // namespace Trel
