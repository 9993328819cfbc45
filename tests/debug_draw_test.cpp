/*
 * Checks that DebugDraw queues each figure as a unit shape placed by position, scale and rotation
 * in the game's write buffer. Lines and arrow shafts go to debugLines, points, boxes and sprite
 * outlines to debugBoxes, and arrow tips to debugArrowHeads. As the cases show, rotations are
 * wrapped into one turn and each figure keeps its camera index and colour. MakeDebugGpuInstance
 * copies a figure into its GPU record and complains on the console when the debug image is
 * missing.
 */
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/transform.h"
#include "game_fixture.h"
#include "graphics/debug_draw.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Trel {
namespace {

// Float values of pi/2 and pi/4, close enough for ExpectPlaced's 1e-5 tolerance.
constexpr float halfPi = 1.5707964f;
constexpr float quarterPi = 0.7853982f;
constexpr Color red{1, 0, 0, 1};

// Debug figures queued into the game's write buffer.
struct DebugDrawing : ::testing::Test {
    // A fresh DebugDraw per test, so the buffer holds only that test's figures.
    void SetUp() override { t.game->debugDraw = std::make_unique<DebugDraw>(); }

    DebugDraw& draw() { return *t.game->debugDraw; }
    RenderBuffer& buffer() { return t.game->WriteBuffer(); }

    testing::TestGame t;
};

// Compares each placement field within 1e-5 and tags any failure with the case's description.
void ExpectPlaced(const DebugInstance& shape, Vector2 position, Vector2 scale, float rotation,
                  const std::string& what) {
    EXPECT_NEAR(shape.position.x, position.x, 1e-5f) << what;
    EXPECT_NEAR(shape.position.y, position.y, 1e-5f) << what;
    EXPECT_NEAR(shape.scale.x, scale.x, 1e-5f) << what;
    EXPECT_NEAR(shape.scale.y, scale.y, 1e-5f) << what;
    EXPECT_NEAR(shape.rotation, rotation, 1e-5f) << what;
}

// As the cases show, a line's angle does not depend on which end comes first, and a negative angle
// gains a turn: up and left gives -pi/4 + 2pi = 5.497788. The middle is the mean of the ends, and
// the length scales both axes, so (2,2) to (5,5) gives middle (3.5,3.5) and length sqrt(18). Zero
// length gives scale 0 and angle 0.
TEST_F(DebugDrawing, ALineIsTheUnitLineAtItsMiddleScaledByItsLengthAndTurnedAlongIt) {
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        Vector2 middle;
        float length, rotation;
    };
    const Case cases[] = {
        {"rightwards", 0, 0, 1, 0, {0.5f, 0}, 1, 0},
        {"leftwards: the same segment", 1, 0, 0, 0, {0.5f, 0}, 1, 0},
        {"upwards", 0, 0, 0, 1, {0, 0.5f}, 1, halfPi},
        {"downwards", 0, 1, 0, 0, {0, 0.5f}, 1, halfPi},
        {"up and left: -45 degrees wrapped",
         0,
         0,
         -1,
         1,
         {-0.5f, 0.5f},
         std::sqrt(2.0f),
         5.497788f},
        {"up and right", 2, 2, 5, 5, {3.5f, 3.5f}, std::sqrt(18.0f), quarterPi},
        // Rounding puts the rise a hair past half the length.
        {"vertical, rounded up", 0, 4.1f, 0, 4.113f, {0, 4.1065f}, 0.013f, halfPi},
        {"no length", 3, -2, 3, -2, {3, -2}, 0, 0},
    };
    // Every line uses camera 2, so one index check covers all of them.
    for (const Case& c : cases)
        draw().DrawLine(2, c.x0, c.y0, c.x1, c.y1, red);

    ASSERT_EQ(buffer().debugLines.size(), std::size(cases));
    EXPECT_TRUE(buffer().debugBoxes.empty());
    EXPECT_TRUE(buffer().debugArrowHeads.empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const DebugInstance& line = buffer().debugLines[i];
        ExpectPlaced(line, c.middle, {c.length, c.length}, c.rotation, c.what);
        EXPECT_EQ(line.cameraIndex, 2) << c.what;
        EXPECT_EQ(line.colour.r, 1.0f) << c.what;
    }
}

// An arrow is one unit long whatever its direction's length: a shaft
// centred half a unit out and a head at its tip.
TEST_F(DebugDrawing, AnArrowPointsOneUnitAlongItsDirection) {
    // As the cases show, theta follows the line rule, while the head's rotation is the true
    // direction minus pi/4. Left gives 0 and 3pi/4, and up and left gives 7pi/4 and pi/2. A zero
    // direction points along rotation 0, and -0.0 with dy -3 still means straight down.
    struct Case {
        const char* what;
        float dx, dy;
        float theta;
        Vector2 tip;
        float headRotation;
    };
    // -45 degrees, wrapped.
    const float eighthBack = 5.4977878f;
    // The value 3pi/2, the angle of straight down.
    const float threeQuarterTurns = 4.7123896f;
    const Case cases[] = {
        {"right", 10, 0, 0, {1, 0}, eighthBack},
        {"right, short", 0.1f, 0, 0, {1, 0}, eighthBack},
        {"left", -1, 0, 0, {-1, 0}, 3.1415927f - quarterPi},
        {"up", 0, 1, halfPi, {0, 1}, quarterPi},
        {"down", 0, -1, threeQuarterTurns, {0, -1}, threeQuarterTurns - quarterPi},
        {"down, with a negative zero",
         -0.0f,
         -3,
         threeQuarterTurns,
         {0, -1},
         threeQuarterTurns - quarterPi},
        // The arctangent's angle is the opposite direction's.
        {"up and left", -1, 1, eighthBack, {-0.70710677f, 0.70710677f}, halfPi},
        {"no direction: along rotation 0", 0, 0, 0, {1, 0}, eighthBack},
    };
    for (const Case& c : cases)
        draw().DrawArrow(1, 2, 3, c.dx, c.dy, red);

    ASSERT_EQ(buffer().debugLines.size(), std::size(cases));
    ASSERT_EQ(buffer().debugArrowHeads.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The direction is normalised: dx 0.1 and dx 10 both put the tip one unit from (2, 3), and
        // the shaft's middle half a unit out.
        const Vector2 tip{2 + c.tip.x, 3 + c.tip.y};
        const Vector2 middle{2 + c.tip.x * 0.5f, 3 + c.tip.y * 0.5f};
        ExpectPlaced(buffer().debugLines[i], middle, {1, 1}, c.theta, c.what);
        ExpectPlaced(buffer().debugArrowHeads[i], tip, {0.2f, 0.2f}, c.headRotation, c.what);
        EXPECT_EQ(buffer().debugArrowHeads[i].cameraIndex, 1) << c.what;
    }
}

// A point is a box of scale 0.1 at pi/4, which draws a diamond. As the expectations show, DrawBox
// takes its rotation first and wraps it by one turn: -1 becomes 2pi - 1 and 7 becomes 7 - 2pi. A
// sprite outline copies the transform's translation, scale and rotation.
TEST_F(DebugDrawing, PointsBoxesAndSpriteOutlinesAreBoxes) {
    Transform placed;
    placed.translation = {4, 5};
    placed.scale = {2, 3};
    placed.rotation = 1.0f;
    draw().DrawPoint(0, 1, 2, red);
    draw().DrawBox(-1.0f, 3, 6, 7, 8, 9, red);
    draw().DrawBox(7.0f, 3, 0, 0, 1, 1, red);
    draw().DrawSprite(placed, 4, red);

    ASSERT_EQ(buffer().debugBoxes.size(), 4u);
    EXPECT_TRUE(buffer().debugLines.empty());
    ExpectPlaced(buffer().debugBoxes[0], {1, 2}, {0.1f, 0.1f}, 0.78539824f, "a point: a diamond");
    ExpectPlaced(buffer().debugBoxes[1], {6, 7}, {8, 9}, 6.283186f - 1.0f, "a box turned back");
    ExpectPlaced(buffer().debugBoxes[2], {0, 0}, {1, 1}, 7.0f - 6.283186f, "a box past a turn");
    ExpectPlaced(buffer().debugBoxes[3], {4, 5}, {2, 3}, 1.0f, "a sprite outline");
    EXPECT_EQ(buffer().debugBoxes[1].cameraIndex, 3);
    EXPECT_EQ(buffer().debugBoxes[3].cameraIndex, 4);
}

// Each call looks up "_DebugSprite_full" among the game's images and prints one line when it is
// absent. Once an image is stored under that name, a second call prints nothing.
TEST_F(DebugDrawing, TheGpuRecordCopiesTheFigureAndAsksForTheDebugImage) {
    DebugInstance shape;
    shape.position = {1, 2};
    shape.scale = {3, 4};
    shape.rotation = 0.5f;
    shape.colour = {0.25f, 0.5f, 0.75f, 1};
    shape.cameraIndex = 2;
    testing::ConsoleCapture capture;
    const DebugGpuInstance made = MakeDebugGpuInstance(shape);
    EXPECT_EQ(made.translation.y, 2.0f);
    EXPECT_EQ(made.scale.x, 3.0f);
    EXPECT_EQ(made.theta, 0.5f);
    EXPECT_EQ(made.colour.b, 0.75f);
    EXPECT_EQ(made.cameraIndex, 2u);
    EXPECT_EQ(testing::Count(capture.console.text, "Can't Find Debug Image\n"), 1);

    t.game->resources->images["_DebugSprite_full"] = Image();
    capture.console.text.clear();
    MakeDebugGpuInstance(shape);
    EXPECT_EQ(testing::Count(capture.console.text, "Can't Find Debug Image"), 0);
}

} // namespace
} // namespace Trel
