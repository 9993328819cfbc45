#include "graphics/instance_batch.h"

#include <gtest/gtest.h>

namespace Trel {
namespace {

GraphicsHandle Texture(int32_t index) {
    return {textureHandle, index};
}

Image MakeImage(const std::string& name, GraphicsHandle texture) {
    Image image(name, texture);
    return image;
}

struct BatchFixture : ::testing::Test {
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
        cameras = MakeFrameCameras({view, collapsed}, 1920, 1080);
    }

    SpriteDrawRecord Sprite(const std::string& image, bool glow, int32_t camera = 0) {
        SpriteDrawRecord record;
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
    buffer.sprites[0].depth = -1.0f;
    buffer.SortByDepth();
    FrameInstances frame;
    BuildInstanceBatches(buffer, cameras, images, frame);
    ASSERT_EQ(frame.batches.size(), 3u);
    ASSERT_EQ(frame.instances.size(), 3u);
    EXPECT_EQ(frame.batches[0].textures[0], Texture(3));
    EXPECT_EQ(frame.batches[0].textures[1], GraphicsHandle{});
    EXPECT_FALSE(frame.batches[0].glow);
    EXPECT_EQ(frame.batches[1].textures[1], Texture(3));
    EXPECT_EQ(frame.instances[1].cameraIndex, 2u);
    EXPECT_EQ(frame.batches[2].textures[0], Texture(1));
    EXPECT_EQ(frame.batches[2].textures[1], Texture(2));
    EXPECT_TRUE(frame.batches[2].glow);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frame.batches[i].first, i);
        EXPECT_EQ(frame.batches[i].count, 1u);
    }
}

// Runs of records that bind the same textures are one draw each; a change of
// texture, of glow, or of glow texture starts the next.
TEST_F(BatchFixture, ConsecutiveRecordsWithTheSameTexturesShareABatch) {
    RenderBuffer buffer;
    buffer.sprites = {Sprite("rock", false), Sprite("rock", false), Sprite("bolt", false),
                      Sprite("bolt", true),  Sprite("bolt", true),  Sprite("hero_glow", true),
                      Sprite("rock", false)};
    // An emitter of rock draws like a rock sprite without glow.
    const Vector2 positions[] = {{0, 0}, {1, 1}};
    const Color colors[] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    const float rotations[2] = {};
    buffer.QueueParticles(&images.at("rock"), positions, colors, positions, rotations, 2, false,
                          0.0f, 0, false, false);
    FrameInstances frame;
    BuildInstanceBatches(buffer, cameras, images, frame);
    struct Expected {
        uint32_t first, count;
        GraphicsHandle texture, glowTexture;
    };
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
    buffer.QueueParticles(&images.at("bolt"), positions, colors, scales, rotations, 2, true, 0.0f,
                          0, false, false);
    buffer.QueueParticles(&images.at("bolt"), positions + 2, colors, scales, rotations, 1, true,
                          0.0f, 0, false, false);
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
    ASSERT_EQ(frame.instances.size(), 8u);
    EXPECT_EQ(frame.instances[4].translation.x, 1.0f);
    EXPECT_EQ(frame.instances[5].translation.x, 2.0f);
    EXPECT_EQ(frame.instances[7].translation.x, 2.0f);
}

} // namespace
} // namespace Trel
