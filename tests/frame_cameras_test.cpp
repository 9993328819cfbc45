/*
 * Tests the per-frame camera matrices and how sprite and particle draw records become instances.
 * MakeFrameCameras takes a list of view transforms and a screen size and builds a FrameCameras.
 * Its matrices array starts with the screen matrix, then holds one matrix per view. CanDraw and
 * WorldToPixels take a camera index, and the cases pair camera index i with the view in slot i +
 * 1. MakeSpriteInstance reads a SpriteDrawRecord, and MakeParticleInstance also reads one entry of
 * each ParticleLists list; the tests check which fields each one copies, flips or clamps.
 */
#include "graphics/frame_cameras.h"
#include "graphics/sprite_instance.h"

#include <gtest/gtest.h>

#include <limits>

namespace Trel {
namespace {

// Builds a view centred on at, with a scale of half of size, so size is the full visible height on
// a 16:9 screen: size 15 shows 7.5 units above and below the centre.
Transform View(Vector2 at, float size, float rotation = 0.0f) {
    Transform view;
    view.translation = at;
    view.rotation = rotation;
    view.scale = {size * 0.5f, size * 0.5f};
    return view;
}

// xScale is always yScale times height over width, so a world unit covers the same number of
// pixels on both axes. Screens at least as wide as 16:9 keep yScale at 1, so 2560x1080 gives
// 1080/2560 = 0.421875. Narrower screens keep xScale at 0.5625 and shrink yScale instead, so
// 1024x768 gives 0.5625 * 1024/768 = 0.75 and shows more height rather than less width.
TEST(FrameCameras, ProjectionKeepsTheHeightOnWideScreensAndTheWidthOnNarrowOnes) {
    struct Case {
        float width, height;
        float xScale, yScale;
    };
    const Case cases[] = {
        {1920, 1080, 0.5625f, 1.0f}, // exactly 16:9
        {1024, 768, 0.5625f, 0.75f}, // 4:3 shows more height
        {2560, 1080, 0.421875f, 1.0f},
        {1080, 1920, 0.5625f, 0.31640625f},
    };
    for (const Case& c : cases) {
        const Matrix4 p = ProjectionMatrix(c.width, c.height);
        // p[0] and p[5] are the x and y entries on the diagonal of the flat 4x4 matrix; entries 10
        // and 15 must stay exactly 1.
        EXPECT_FLOAT_EQ(p[0], c.xScale) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(p[5], c.yScale) << c.width << "x" << c.height;
        EXPECT_EQ(p[10], 1.0f);
        EXPECT_EQ(p[15], 1.0f);
    }
}

TEST(FrameCameras, WorldPointsLandOnThePixelsTheCameraShows) {
    struct Case {
        const char* name;
        float width, height;
        Transform view;
        Vector2 world;
        Vector2 pixel;
    };
    // With size 15 the half-height is 7.5 and the 16:9 half-width is 7.5 * 16/9 = 13.333, so those
    // offsets reach the corners, and world +y lands on pixel row 0 because pixel y grows downward.
    // On 4:3 the half-width stays 13.333 and the half-height becomes 13.333 * 768/1024 = 10. A
    // quarter turn sends world (0, 7.5) to the right: 960 + 7.5/13.333 * 960 = 1500.
    const Case cases[] = {
        {"centre", 1920, 1080, View({3, 4}, 15), {3, 4}, {960, 540}},
        {"16:9 top right", 1920, 1080, View({3, 4}, 15), {3 + 13.333333f, 4 + 7.5f}, {1920, 0}},
        {"16:9 bottom left", 1920, 1080, View({0, 0}, 15), {-13.333333f, -7.5f}, {0, 1080}},
        {"4:3 shows 16:9 width", 1024, 768, View({0, 0}, 15), {13.333333f, 0}, {1024, 384}},
        {"4:3 shows more height", 1024, 768, View({0, 0}, 15), {0, 10}, {512, 0}},
        {"turned a quarter", 1920, 1080, View({0, 0}, 15, 1.5707964f), {0, 7.5f}, {1500, 540}},
    };
    for (const Case& c : cases) {
        const FrameCameras frame = MakeFrameCameras({c.view}, c.width, c.height);
        // Camera index 0 must be drawable before its pixel mapping means anything.
        ASSERT_TRUE(frame.CanDraw(0)) << c.name;
        const Vector2 pixel = frame.WorldToPixels(0, c.world, c.width, c.height);
        // The 0.05-pixel tolerance absorbs the rounding in 13.333333 and in the float value used
        // for a quarter turn.
        EXPECT_NEAR(pixel.x, c.pixel.x, 0.05f) << c.name;
        EXPECT_NEAR(pixel.y, c.pixel.y, 0.05f) << c.name;
    }
}

TEST(FrameCameras, UnusedMatricesAreTheScreenMatrix) {
    const FrameCameras frame =
        MakeFrameCameras({View({1, 0}, 15), View({0, 2}, 10), View({0, 0}, 4)}, 1920, 1080);
    // Slot 0 holds the screen matrix and the three views fill slots 1 to 3. Every slot past the
    // last view is left equal to the screen matrix.
    EXPECT_EQ(frame.matrices[0], screenMatrix);
    for (size_t k = 1; k <= 3; ++k)
        EXPECT_NE(frame.matrices[k], screenMatrix) << k;
    for (size_t k = 4; k < cameraMatrixCount; ++k)
        EXPECT_EQ(frame.matrices[k], screenMatrix) << k;
}

TEST(FrameCameras, OnlyCameraIndicesWithAnInvertibleMatrixDraw) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // A size of 0 gives a zero scale and so a matrix with no inverse; a NaN size turns the matrix
    // entries into NaN. Both cameras must refuse to draw.
    std::vector<Transform> views = {View({0, 0}, 15), View({0, 0}, 0), View({0, 0}, nan)};
    const FrameCameras frame = MakeFrameCameras(views, 1920, 1080);
    struct Case {
        int32_t index;
        bool drawn;
    };
    // Camera index 0 is the size-15 view, and 1 and 2 are the two broken views. Indices 3 and 6
    // fall on unused slots, which hold the invertible screen matrix, so they draw. The cases
    // expect -1, 7 and 1000 to be refused rather than read.
    const Case cases[] = {{0, true}, {1, false}, {2, false},  {3, true},
                          {6, true}, {7, false}, {-1, false}, {1000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(frame.CanDraw(c.index), c.drawn) << "camera index " << c.index;
}

TEST(FrameCameras, InverseTimesMatrixIsIdentity) {
    Transform view = View({-3, 8}, 6, 0.7f);
    // The view has a translation, a rotation and a scale other than 1, so every part of the matrix
    // takes part in the inverse.
    const Matrix4 m = view.GetMatrix4x4();
    Matrix4 inverse;
    ASSERT_TRUE(InvertMatrix(m, inverse));
    const Matrix4 product = MultiplyMatrices(inverse, m);
    // In the flat 4x4 product the diagonal sits at indices 0, 5, 10 and 15, the ones where i % 5
    // == 0.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
}

// The tests read these values back as translation x 1, scale y 4, rotation 0.5 and color alpha
// 0.4. The texture rectangle runs from (0.25, 0.5) to (0.75, 1), the camera index is 2, and glow
// is on with color (1, 0, 1, 0.5) and brightness 3.
SpriteDrawRecord SpriteRecord(bool flipX, bool flipY) {
    return SpriteDrawRecord(nullptr, 1, 2, 3, 4, 0.5f, 0, {0.1f, 0.2f, 0.3f, 0.4f}, 0.25f, 0.5f,
                            0.75f, 1.0f, flipX, flipY, 2, true, {1, 0, 1, 0.5f}, 3.0f, false, 1.0f,
                            false);
}

TEST(SpriteInstance, FlipsSwapTheTextureCorners) {
    struct Case {
        bool flipX, flipY;
        Vector2 one, two;                 // for the rectangle (0.25, 0.5) to (0.75, 1)
        Vector2 particleOne, particleTwo; // for the unit square
    };
    // flipX swaps the two u values and flipY swaps the two v values, so the corners trade places
    // inside the same rectangle. Particles cover the whole texture, the unit square, and flip the
    // same way.
    const Case cases[] = {
        {false, false, {0.25f, 0.5f}, {0.75f, 1.0f}, {0, 0}, {1, 1}},
        {true, false, {0.75f, 0.5f}, {0.25f, 1.0f}, {1, 0}, {0, 1}},
        {false, true, {0.25f, 1.0f}, {0.75f, 0.5f}, {0, 1}, {1, 0}},
        {true, true, {0.75f, 1.0f}, {0.25f, 0.5f}, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        const SpriteInstance sprite = MakeSpriteInstance(SpriteRecord(c.flipX, c.flipY));
        EXPECT_EQ(sprite.uvOne.x, c.one.x);
        EXPECT_EQ(sprite.uvOne.y, c.one.y);
        EXPECT_EQ(sprite.uvTwo.x, c.two.x);
        EXPECT_EQ(sprite.uvTwo.y, c.two.y);
        // One white particle at the origin with unit scale and no rotation; only its texture
        // corners are checked.
        const ParticleLists one{{{0, 0}}, {{1, 1, 1, 1}}, {{1, 1}}, {0.0f}};
        const SpriteDrawRecord particles(nullptr, 0, 1, false, 0, 0, c.flipX, c.flipY);
        const SpriteInstance particle = MakeParticleInstance(one, particles, 0);
        EXPECT_EQ(particle.uvOne.x, c.particleOne.x);
        EXPECT_EQ(particle.uvOne.y, c.particleOne.y);
        EXPECT_EQ(particle.uvTwo.x, c.particleTwo.x);
        EXPECT_EQ(particle.uvTwo.y, c.particleTwo.y);
    }
}

TEST(SpriteInstance, GlowFieldsFollowTheGlowSwitchAndBrightness) {
    struct Case {
        bool glow;
        float brightness;
        Color expectedGlow;
        float intensity;
        uint32_t enabled;
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // With glow on, brightness 3 stays 3, while a negative, zero or NaN brightness gives an
    // intensity of 0. With glow off, the glow color becomes opaque black while the intensity keeps
    // the brightness. The other fields are checked on every case to show the glow settings leave
    // them untouched.
    const Case cases[] = {
        {true, 3.0f, {1, 0, 1, 0.5f}, 3.0f, 1}, {true, -2.0f, {1, 0, 1, 0.5f}, 0.0f, 1},
        {true, 0.0f, {1, 0, 1, 0.5f}, 0.0f, 1}, {true, nan, {1, 0, 1, 0.5f}, 0.0f, 1},
        {false, 3.0f, {0, 0, 0, 1}, 3.0f, 0}, // keeps its brightness
    };
    for (const Case& c : cases) {
        SpriteDrawRecord record = SpriteRecord(false, false);
        record.glowEnabled = c.glow;
        record.brightness = c.brightness;
        const SpriteInstance instance = MakeSpriteInstance(record);
        EXPECT_EQ(instance.glow.r, c.expectedGlow.r);
        EXPECT_EQ(instance.glow.a, c.expectedGlow.a);
        EXPECT_EQ(instance.glowIntensity, c.intensity) << c.brightness;
        EXPECT_EQ(instance.glowEnabled, c.enabled);
        EXPECT_EQ(instance.cameraIndex, 2u);
        EXPECT_EQ(instance.translation.x, 1.0f);
        EXPECT_EQ(instance.scale.y, 4.0f);
        EXPECT_EQ(instance.rotation, 0.5f);
        EXPECT_EQ(instance.color.a, 0.4f);
    }
}

TEST(SpriteInstance, ParticlesTakeTheirOwnPlacementAndNoGlow) {
    const ParticleLists lists{
        {{1, 2}, {3, 4}}, {{1, 0, 0, 1}, {0, 0, 1, 0.5f}}, {{0.5f, 0.5f}, {2, 3}}, {0.1f, 0.2f}};
    const SpriteDrawRecord record(nullptr, 0, 2, true, 0, 4, false, false);
    // Index 1 takes the second entry of each list: position (3, 4), color (0, 0, 1, 0.5), scale
    // (2, 3) and rotation 0.2. The camera index comes from the record, and the glow fields read as
    // off: opaque black, intensity 0, disabled.
    const SpriteInstance second = MakeParticleInstance(lists, record, 1);
    EXPECT_EQ(second.translation.x, 3.0f);
    EXPECT_EQ(second.translation.y, 4.0f);
    EXPECT_EQ(second.scale.x, 2.0f);
    EXPECT_EQ(second.scale.y, 3.0f);
    EXPECT_EQ(second.rotation, 0.2f);
    EXPECT_EQ(second.color.b, 1.0f);
    EXPECT_EQ(second.color.a, 0.5f);
    EXPECT_EQ(second.cameraIndex, 4u);
    EXPECT_EQ(second.glow.a, 1.0f);
    EXPECT_EQ(second.glowIntensity, 0.0f);
    EXPECT_EQ(second.glowEnabled, 0u);
}

} // namespace
} // namespace Trel
