#include "content_fixture.h"
#include "core/animation.h"
#include "core/game_resources.h"
#include "input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Trel {
namespace {

using testing::ContentHarness;
using testing::Count;
using testing::TempDataFolder;
using testing::TestGame;

// The animations of the content harness's game.
const Animation& At(const ContentHarness& h, const std::string& name) {
    return h.game.resources->animations.at(name);
}

TEST(AnimationFiles, AFrameReadsEveryKeyAndDefaultsWhatIsMissing) {
    ContentHarness h;
    h.data.AddFile("Animations/Punch.anim.json", R"({
        "name": "Punch", "ignoreMirrorY": true,
        "frames": [
            {"image": "punch0", "duration": 0.25, "damage": 5, "flags": ["armed", "loud"],
             "points": [{"x": 1, "y": 2}, {"x": -3}], "sound": "event:/swing",
             "hitboxes": [
                 {"type": "damage", "center": {"x": 0.5, "y": 1}, "scale": {"x": 2, "y": 3}},
                 {"type": "body", "radius": 1.5},
                 {"type": "Damage"},
                 {}
             ]},
            {"inheritHitboxes": false},
            {"inheritHitboxes": null}
        ]})");
    h.LoadAnimations();

    const Animation& punch = At(h, "Punch");
    EXPECT_EQ(punch.name, "Punch");
    EXPECT_FALSE(punch.looping);
    EXPECT_FALSE(punch.ignoreMirrorX);
    EXPECT_TRUE(punch.ignoreMirrorY);
    ASSERT_EQ(punch.frames.size(), 3u);

    const AnimationFrame& first = punch.frames[0];
    EXPECT_EQ(first.image, "punch0");
    EXPECT_EQ(first.duration, 0.25f);
    EXPECT_EQ(first.damage, 5u);
    EXPECT_EQ(first.flags, (std::vector<std::string>{"armed", "loud"}));
    ASSERT_EQ(first.points.size(), 2u);
    EXPECT_EQ(first.points[0].x, 1.0f);
    EXPECT_EQ(first.points[0].y, 2.0f);
    EXPECT_EQ(first.points[1].x, -3.0f);
    EXPECT_EQ(first.points[1].y, 0.0f);
    EXPECT_EQ(first.sound, "event:/swing");
    EXPECT_FALSE(first.inheritHitboxes);

    struct Box {
        int32_t type;
        float centerX, centerY, radius, scaleX, scaleY;
    };
    // Kinds are compared exactly: "Damage" is no kind.
    const Box boxes[] = {{2, 0.5f, 1.0f, 0.0f, 2.0f, 3.0f},
                         {1, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f},
                         {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                         {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    ASSERT_EQ(first.hitboxes.size(), std::size(boxes));
    for (size_t i = 0; i < std::size(boxes); ++i) {
        const AnimationHitBox& read = first.hitboxes[i];
        SCOPED_TRACE("hit box " + std::to_string(i));
        EXPECT_EQ(read.type, boxes[i].type);
        EXPECT_EQ(read.center.x, boxes[i].centerX);
        EXPECT_EQ(read.center.y, boxes[i].centerY);
        EXPECT_EQ(read.radius, boxes[i].radius);
        EXPECT_EQ(read.scale.x, boxes[i].scaleX);
        EXPECT_EQ(read.scale.y, boxes[i].scaleY);
    }

    // The key's presence inherits, whatever its value.
    const AnimationFrame& bare = punch.frames[1];
    EXPECT_TRUE(bare.inheritHitboxes);
    EXPECT_TRUE(punch.frames[2].inheritHitboxes);
    EXPECT_EQ(bare.image, "");
    EXPECT_EQ(bare.duration, 0.0f);
    EXPECT_EQ(bare.damage, 0u);
    EXPECT_TRUE(bare.flags.empty());
    EXPECT_TRUE(bare.points.empty());
    EXPECT_TRUE(bare.hitboxes.empty());
    EXPECT_EQ(bare.sound, "");
}

TEST(AnimationFiles, FilesOfOneNameAddTheirFramesAndTheLastGivenFlagWins) {
    ContentHarness h;
    // Named by "name", not by the file: listed Run-a, Run-b, Stray.
    h.data.AddFile("Animations/Run-a.anim.json", R"({"name": "Run", "ignoreMirrorX": true,
        "frames": [{"image": "r0"}, {"image": "r1"}, {"image": "r2"}]})");
    h.data.AddFile("Animations/Run-b.anim.json", R"({"name": "Run", "looping": true,
        "ignoreMirrorX": false, "frames": [{"image": "r3"}, {"image": "r4"}]})");
    h.data.AddFile("Animations/Stray.anim.json", R"({"frames": [{"image": "s"}]})");
    h.LoadAnimations();

    EXPECT_EQ(h.game.resources->animations.size(), 2u);
    const Animation& run = At(h, "Run");
    EXPECT_TRUE(run.looping);
    EXPECT_FALSE(run.ignoreMirrorX);
    std::vector<std::string> images;
    std::vector<std::string> files;
    for (const AnimationFrame& frame : run.frames) {
        images.push_back(frame.image);
        files.push_back(frame.file);
    }
    EXPECT_EQ(images, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
    // Each frame knows the file that gave it, as messages name it.
    const std::string a = "Animations/Run-a.anim.json";
    const std::string b = "Animations/Run-b.anim.json";
    EXPECT_EQ(files, (std::vector<std::string>{a, a, a, b, b}));
    // A file without a name files its animation under the empty name.
    ASSERT_EQ(At(h, "").frames.size(), 1u);
    EXPECT_EQ(At(h, "").frames[0].image, "s");
}

TEST(AnimationFiles, AFileWithAValueOfTheWrongTypeAddsNothing) {
    ContentHarness h;
    h.data.AddFile("Animations/a.anim.json", R"({"name": "Walk", "frames": [{"image": "w0"}]})");
    // Its first frame is fine; its second is not, nor is its flag read.
    h.data.AddFile("Animations/b.anim.json", R"({"name": "Walk", "looping": true,
        "frames": [{"image": "w1"}, {"damage": -1}]})");
    h.data.AddFile("Animations/c.anim.json", "{ not json");
    const std::string out = h.LoadAnimations();

    const Animation& walk = At(h, "Walk");
    ASSERT_EQ(walk.frames.size(), 1u);
    EXPECT_EQ(walk.frames[0].image, "w0");
    EXPECT_FALSE(walk.looping);
    EXPECT_EQ(Count(out, "Animations/b.anim.json"), 1) << out;
    // Not JSON at all: skipped with the parser's place, by the developer
    // build's console only.
    EXPECT_EQ(Count(out, "Skipped Animations/c.anim.json"), 1) << out;
    EXPECT_EQ(Count(out, "Missing '}' or object member name."), 1) << out;
}

// Animations load with the textures: a level change keeps them, a restart
// loads them again and the last shutdown lets them go.
TEST(AnimationFiles, StayForALevelChangeLoadAgainAtARestartAndGoAtTheEnd) {
    TempDataFolder data;
    data.AddFile("Animations/Idle.anim.json", R"({"name": "Idle", "frames": [{}]})");
    TestGame t(/*release=*/false, data.exeFolder.string());
    auto saved = Input::systemActions;
    int frame = 0;
    Input::systemActions["load_level"] = [&] { return frame == 1; };
    // Each answers in the frame after the one named: frame 2 ends its run
    // for a level change, frame 4 for a restart.
    Input::systemActions["restart"] = [&] { return frame == 3; };
    std::vector<size_t> framesSeen;
    t.graphics->afterFrame = [&](int frames) {
        frame = frames;
        auto& animations = t.game->resources->animations;
        framesSeen.push_back(animations.count("Idle") ? animations.at("Idle").frames.size() : 0);
        // Edited in memory: only a new content pass undoes it.
        if (frames < 5)
            animations["Idle"].frames.emplace_back();
        else
            t.game->Quit();
    };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    Input::systemActions = saved;
    EXPECT_EQ(framesSeen, (std::vector<size_t>{1, 2, 3, 4, 1}));
    EXPECT_TRUE(t.game->resources->animations.empty());
}

} // namespace
} // namespace Trel
