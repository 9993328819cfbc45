#include "audio/sound_emitter.h"
#include "audio/sound_manager.h"
#include "core/animation.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "event_fixture.h"
#include "graphics/animator.h"
#include "graphics/sprite.h"
#include "physics/hit_box_manager.h"
#include "recording_console.h"
#include "script/script_object.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Trel {
namespace {

using testing::ConsoleCapture;
using testing::Count;
using testing::DataOf;

AnimationFrame Frame(const std::string& image, float duration) {
    AnimationFrame frame;
    frame.image = image;
    frame.duration = duration;
    return frame;
}

Animation MakeAnimation(const std::string& name, bool looping, std::vector<float> durations) {
    Animation animation;
    animation.name = name;
    animation.looping = looping;
    for (size_t i = 0; i < durations.size(); ++i)
        animation.frames.push_back(Frame(name + std::to_string(i), durations[i]));
    return animation;
}

// Animators on entities of the space "main", over the animations:
//   Loop4  looping, 4 frames of 0.1 s      Once3  3 frames of 0.1 s
//   Next   2 frames of 0.2 s               Zero   looping, 0, -1 and 0 s
//   Still  looping, 1 frame of 0 s         Flash  1 frame of 0 s
//   Empty  no frames
// with every frame's image in the image map. A global `animator(id)` gives
// the entity's animator object.
struct AnimatorWorld : testing::EventWorld {
    void SetUp() override {
        // Registered first: the script templates get the property accessors
        // registered when they are built.
        Sprite::RegisterType();
        HitBoxManager::RegisterType();
        Animator::RegisterType();
        SoundEmitter::RegisterType();
        EventWorld::SetUp();
        Add(MakeAnimation("Loop4", true, {0.1f, 0.1f, 0.1f, 0.1f}));
        Add(MakeAnimation("Once3", false, {0.1f, 0.1f, 0.1f}));
        Add(MakeAnimation("Next", false, {0.2f, 0.2f}));
        Add(MakeAnimation("Zero", true, {0.0f, -1.0f, 0.0f}));
        Add(MakeAnimation("Still", true, {0.0f}));
        Add(MakeAnimation("Flash", false, {0.0f}));
        Add(MakeAnimation("Empty", false, {}));
        SetGlobalFunction(
            "animator",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                AnimatorWorld& world = DataOf<AnimatorWorld>(info);
                const Entity* entity = world.EntityOf(info[0]);
                if (Component* found = entity ? entity->GetComponent("Animator").Get() : nullptr)
                    ReturnObject(info, found->ScriptObject());
            },
            this);
    }

    // Files the animation and an image for each of its frames.
    Animation& Add(const Animation& made) {
        for (const AnimationFrame& frame : made.frames)
            t.game->resources->images[frame.image] = Image(frame.image, GraphicsHandle{});
        return t.game->resources->animations[made.name] = made;
    }

    // A new entity with an animator and the other components named, all
    // initialised; reachable from script as `name`.
    Entity& Make(const std::string& name, std::vector<std::string> others = {},
                 const std::string& defaultAnimation = "") {
        Entity& entity = NewEntity(name);
        entity.AddComponent("Animator")->SetString("defaultAnimation", defaultAnimation);
        for (const std::string& other : others)
            entity.AddComponent(other);
        entity.InitializeComponents();
        Run("var " + name + " = animator(" + std::to_string(entity.id) + ");");
        return entity;
    }

    template <class T> static T& Of(Entity& entity, const std::string& type) {
        return static_cast<T&>(*entity.GetComponent(type).Get());
    }
    static Animator& AnimatorOf(Entity& entity) { return Of<Animator>(entity, "Animator"); }
};

TEST_F(AnimatorWorld, TheQueueMovesThroughFramesAndAnimationsByTheirDurations) {
    struct Case {
        const char* what;
        std::vector<std::string> queued;
        std::vector<float> updates;
        int32_t frame;
        float timeLeft;
        bool done;
        size_t count;
    };
    const Case cases[] = {
        {"a looping animation wraps", {"Loop4"}, {0.25f}, 2, 0.05f, false, 1},
        {"and goes round again", {"Loop4"}, {0.25f, 0.25f}, 1, 0.1f, false, 1},
        {"a last animation finishes", {"Once3"}, {0.25f, 0.1f}, 2, 0.0f, true, 1},
        {"and stays finished", {"Once3"}, {0.25f, 0.1f, 1.0f, 1.0f}, 2, 0.0f, true, 1},
        {"the next name takes over in the same update",
         {"Once3", "Next"},
         {0.35f},
         0,
         0.15f,
         false,
         1},
        {"a looping animation never gives way",
         {"Loop4", "Once3"},
         {1.0f, 0.95f},
         3,
         0.05f,
         false,
         2},
        {"frames lasting no time return", {"Zero"}, {0.1f, 0.1f}, 0, 0.0f, false, 1},
        // Its one frame is its first and its last: resting there is no end.
        {"a looping frame lasting no time never finishes",
         {"Still"},
         {0.1f, 0.1f},
         0,
         0.0f,
         false,
         1},
        {"a frame lasting no time finishes at once", {"Flash"}, {0.1f}, 0, 0.0f, true, 1},
        {"an unknown name plays nothing", {"Nope"}, {0.1f, 0.1f}, 0, 0.0f, true, 1},
        {"an animation without frames plays nothing", {"Empty"}, {0.1f}, 0, 0.0f, true, 1},
        {"an unknown name gives way to the next",
         {"Nope", "Empty", "Next"},
         {0.05f},
         0,
         0.15f,
         false,
         1},
        {"and so does one at the end of another",
         {"Once3", "Nope", "Next"},
         {0.35f},
         0,
         0.15f,
         false,
         1},
        {"an empty queue is done", {}, {0.1f}, 0, 0.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animator& animator = AnimatorOf(Make("a"));
        for (const std::string& name : c.queued)
            animator.Queue(name);
        for (float dt : c.updates)
            animator.Update(dt);
        EXPECT_EQ(animator.frameIndex, c.frame);
        EXPECT_NEAR(animator.timeLeft, c.timeLeft, 1e-5f);
        EXPECT_EQ(animator.animationDone, c.done);
        EXPECT_EQ(animator.queue.size(), c.count);
    }
}

// Time steps and frame lengths no frame-by-frame walk could finish: whole
// passes of a looping animation are skipped and the animator lands on the
// frame the time falls in, in one update.
TEST_F(AnimatorWorld, AnyTimeStepLandsOnAFrameAtOnce) {
    Add(MakeAnimation("Tiny", true, {1e-10f, 1e-10f, 1e-10f}));
    Add(MakeAnimation("Long", true, {1e-10f, 1.0f}));
    Add(MakeAnimation("Forever", true, {0.1f, INFINITY}));
    Add(MakeAnimation("Abyss", true, {0.1f, -INFINITY}));
    Add(MakeAnimation("Undefined", true, {0.1f, std::nanf(""), 0.1f}));
    Add(MakeAnimation("Shrug", false, {0.1f, std::nanf("")}));
    struct Case {
        const char* what;
        std::vector<std::string> queued;
        float dt;
        int32_t frame;
        float timeLeft;
        float tolerance;
    };
    const Case cases[] = {
        // A frame of -1 is checked only to lie within its frame.
        {"a huge step", {"Loop4"}, 1e30f, -1, 0.0f, 0.0f},
        {"the largest float", {"Loop4"}, 3.4028235e38f, -1, 0.0f, 0.0f},
        {"a step of 10.375 passes", {"Loop4"}, 4.15f, 1, 0.05f, 1e-5f},
        {"frames too short to count", {"Tiny"}, 0.016f, -1, 0.0f, 0.0f},
        {"one long frame among short ones", {"Long"}, 5.5f, 1, 0.5f, 1e-5f},
        {"a frame lasting for ever holds", {"Forever"}, 1e30f, 1, INFINITY, 0.0f},
        {"a pass of minus infinity rests", {"Abyss"}, 0.25f, 0, 0.0f, 0.0f},
        {"a frame of no known length passes", {"Undefined"}, 0.15f, 2, 0.05f, 1e-5f},
        {"and so it does at the end", {"Shrug"}, 0.15f, 1, 0.0f, 0.0f},
        {"after a queue of others", {"Once3", "Next", "Loop4"}, 1e20f, -1, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animator& animator = AnimatorOf(Make("a"));
        for (const std::string& name : c.queued)
            animator.Queue(name);
        animator.Update(c.dt);
        const Animation& shown = t.game->resources->animations[c.queued.back()];
        EXPECT_EQ(animator.queue.back(), c.queued.back());
        ASSERT_GE(animator.frameIndex, 0);
        ASSERT_LT(static_cast<size_t>(animator.frameIndex), shown.frames.size());
        if (c.frame >= 0) {
            EXPECT_EQ(animator.frameIndex, c.frame);
            if (std::isinf(c.timeLeft)) {
                EXPECT_EQ(animator.timeLeft, c.timeLeft);
            } else {
                EXPECT_NEAR(animator.timeLeft, c.timeLeft, c.tolerance);
            }
        } else {
            // Somewhere within its frame, which then plays on as usual.
            EXPECT_GT(animator.timeLeft, 0.0f);
            EXPECT_LE(animator.timeLeft,
                      shown.frames[static_cast<size_t>(animator.frameIndex)].duration);
            animator.Update(0.016f);
            EXPECT_TRUE(std::isfinite(animator.timeLeft));
        }
    }
}

// However many frames a step skips, only the frame it lands on sets its hit
// boxes and asks for its sound.
TEST_F(AnimatorWorld, ASkippedFrameNeitherSoundsNorSetsItsBoxes) {
    Animation& spin = Add(MakeAnimation("Spin", true, {0.1f, 0.1f, 0.1f}));
    AnimationHitBox box;
    box.radius = 1.0f;
    spin.frames[0].sound = "event:/Zero";
    spin.frames[1].sound = "event:/One";
    spin.frames[1].hitboxes = {box, box};
    spin.frames[2].sound = "event:/Two";
    spin.frames[2].hitboxes = {box};
    Entity& entity = Make("a", {"HitBoxManager", "SoundEmitter"});
    const std::vector<HitBox>& boxes = Of<HitBoxManager>(entity, "HitBoxManager").boxes;
    const SoundEmitter& emitter = Of<SoundEmitter>(entity, "SoundEmitter");
    Animator& animator = AnimatorOf(entity);
    animator.Queue("Spin");
    EXPECT_EQ(emitter.soundCue, "event:/Zero");
    // 1000.25 passes and a little: frame 0, after 3000 skipped frames.
    animator.Update(300.08f);
    EXPECT_EQ(animator.frameIndex, 0);
    EXPECT_EQ(emitter.soundCue, "event:/Zero");
    EXPECT_TRUE(boxes.empty());
    // 1e9 passes: wherever it lands, that frame's sound and boxes only.
    animator.Update(3e8f);
    const size_t frame = static_cast<size_t>(animator.frameIndex);
    EXPECT_EQ(emitter.soundCue, spin.frames[frame].sound);
    EXPECT_EQ(boxes.size(), spin.frames[frame].hitboxes.size());
}

TEST_F(AnimatorWorld, ANameThatCannotPlayIsReportedOnce) {
    ConsoleCapture capture;
    Animator& first = AnimatorOf(Make("a"));
    Animator& second = AnimatorOf(Make("b"));
    first.Queue("Nope");
    second.Queue("Nope");
    second.Queue("Empty");
    for (int i = 0; i < 5; ++i)
        Animator::UpdateAll(0.1f);
    EXPECT_EQ(Count(capture.console.text, "\"Nope\""), 1) << capture.console.text;
    EXPECT_EQ(Count(capture.console.text, "\"Empty\""), 1) << capture.console.text;
    // Nothing was added to the map by looking.
    EXPECT_EQ(t.game->resources->animations.count("Nope"), 0u);
}

// A frame whose image the map lacks is reported once per animation and
// image name in a run, whichever entity plays it and however often the frame
// comes round, with the animation's file and the entity; the sprite keeps
// the image it showed and does not report the name in its own words.
TEST_F(AnimatorWorld, AFramesMissingImageIsReportedOncePerAnimation) {
    Animation& walk = Add(MakeAnimation("Walk", true, {0.1f, 0.1f}));
    Animation& run = Add(MakeAnimation("Run", true, {0.1f}));
    walk.frames[1].image = "stride";
    walk.frames[1].file = "Animations/Walk.anim.json";
    run.frames[0].image = "stride";
    run.frames[0].file = "Animations/Run.anim.json";
    ConsoleCapture capture;
    capture.console.width = 0; // unwrapped
    Entity& a = Make("a", {"Sprite"}, "Walk");
    Make("b", {"Sprite"}, "Walk");
    Make("c", {"Sprite"}, "Run");
    for (int i = 0; i < 20; ++i)
        Animator::UpdateAll(0.1f);

    const std::string shown = testing::Plain(capture.console.text);
    for (const auto& [animation, entity] : {std::pair{"Walk", "a"}, std::pair{"Run", "c"}}) {
        EXPECT_EQ(
            Count(shown, std::string("Animation \"") + animation + "\" (Animations/" + animation +
                             ".anim.json) shows the image \"stride\", which no image "
                             "sheet defines, on entity \"" +
                             entity + "\" in space \"main\"; its sprite keeps the image it had."),
            1)
            << shown;
    }
    EXPECT_EQ(Count(shown, "Animator: no such image"), 2) << shown;
    EXPECT_EQ(Count(shown, "not found!"), 0) << shown;
    EXPECT_EQ(Of<Sprite>(a, "Sprite").currentImage, "Walk0");
}

TEST_F(AnimatorWorld, EveryUpdateShowsTheFramesImageOnTheSprite) {
    Entity& entity = Make("a", {"Sprite"}, "Loop4");
    Sprite& sprite = Of<Sprite>(entity, "Sprite");
    Animator::UpdateAll(0.15f);
    EXPECT_EQ(sprite.currentImage, "Loop41");
    // A script's image lasts until the animator's next update.
    sprite.SetImage("Once30");
    Animator::UpdateAll(0.01f);
    EXPECT_EQ(sprite.currentImage, "Loop41");
}

// On the sound manager of OpenAL Soft's null device, with a bank of two
// five-second tones: a sound started again would still be playing.
struct AnimatorSound : AnimatorWorld {
    void SetUp() override {
        AnimatorWorld::SetUp();
        ASSERT_TRUE(bankFolder.LoadInto(*t.game));
        Animation& roar = Add(MakeAnimation("Roar", false, {0.5f, 0.1f}));
        roar.frames[0].sound = "event:/Roar";
        roar.frames[1].sound = "event:/Growl";
    }

    // One frame: the animators, the emitters, then the sound layer.
    void Step(float dt) {
        Animator::UpdateAll(dt);
        SoundEmitter::UpdateAll(dt);
        t.game->sound->Update();
    }
    size_t Instances() const { return t.game->sound->studioSystem->InstanceCount(); }

    testing::SoundBankFolder bankFolder{{"Roar", "roar.wav", 5.0}, {"Growl", "growl.wav", 5.0}};
};

TEST_F(AnimatorSound, AFramesSoundStartsOnceWhenTheFrameIsEntered) {
    Entity& entity = Make("a", {"SoundEmitter"});
    const SoundEmitter& emitter = Of<SoundEmitter>(entity, "SoundEmitter");

    // Frame 0 is entered by "Set" itself, then shown for ten updates.
    Run("a.Set('Roar')");
    for (int i = 0; i < 10; ++i)
        Step(0.01f);
    EXPECT_EQ(Instances(), 1u);
    ASSERT_NE(emitter.handle, nullptr);
    const platform::InstanceId roar = emitter.handle->instance;
    EXPECT_EQ(t.game->sound->studioSystem->GetPlaybackState(roar),
              platform::PlaybackState::Playing);
    // The last frame is entered once, however long the animation rests on
    // it; the roar plays on beside it.
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_EQ(Instances(), 2u);
    EXPECT_NE(emitter.handle->instance, roar);
    // "Set" again enters frame 0 again.
    Run("a.Set('Roar')");
    Step(0.01f);
    EXPECT_EQ(Instances(), 3u);
}

TEST_F(AnimatorWorld, EnteringAFrameSetsItsHitBoxesMirroredWithTheSprite) {
    Animation& swing = Add(MakeAnimation("Swing", true, {0.1f, 0.1f, 0.1f}));
    AnimationHitBox rectangle;
    rectangle.type = AnimationHitBox::damage;
    rectangle.center = {0.5f, 0.25f};
    rectangle.scale = {2.0f, 1.0f};
    AnimationHitBox circle = rectangle;
    circle.type = AnimationHitBox::body;
    circle.radius = 0.75f;
    swing.frames[0].hitboxes = {rectangle, circle};
    swing.frames[1].inheritHitboxes = true;
    // Frame 2 has no boxes of its own.

    struct Case {
        bool flipped;
        float rectangleX;
    };
    for (const Case c : {Case{false, 0.5f}, Case{true, -0.5f}}) {
        SCOPED_TRACE(c.flipped ? "flipped" : "not flipped");
        Entity& entity = Make("a", {"Sprite", "HitBoxManager"});
        Of<Sprite>(entity, "Sprite").Look().flipX = c.flipped;
        const std::vector<HitBox>& boxes = Of<HitBoxManager>(entity, "HitBoxManager").boxes;
        Run("a.Set('Swing')");
        ASSERT_EQ(boxes.size(), 2u) << "frame 0 has its boxes at once";
        EXPECT_EQ(boxes[0].kind, 2);
        EXPECT_EQ(boxes[0].shape, HitBox::rectangle);
        EXPECT_EQ(boxes[0].offset.x, c.rectangleX);
        EXPECT_EQ(boxes[0].offset.y, 0.25f);
        EXPECT_EQ(boxes[0].halfWidth, 1.0f);
        EXPECT_EQ(boxes[0].halfHeight, 0.5f);
        EXPECT_EQ(boxes[1].kind, 1);
        EXPECT_EQ(boxes[1].shape, HitBox::circle);
        EXPECT_EQ(boxes[1].offset.x, 0.5f) << "a circle is never mirrored";
        EXPECT_EQ(boxes[1].halfWidth, 0.75f);
        Animator::UpdateAll(0.15f);
        EXPECT_EQ(boxes.size(), 2u) << "frame 1 inherits them";
        Animator::UpdateAll(0.1f);
        EXPECT_TRUE(boxes.empty()) << "frame 2 has none";
        Animator::UpdateAll(0.1f);
        EXPECT_EQ(boxes.size(), 2u) << "frame 0 again";
    }
}

TEST_F(AnimatorWorld, ScriptsQueueAndReadTheCurrentFrame) {
    AnimationFrame& shown = t.game->resources->animations["Loop4"].frames[1];
    shown.points = {{1.0f, 2.0f}, {-3.0f, 0.5f}};
    shown.flags = {"grab", "loud"};
    const int32_t id = Make("a", {}, "Once3").id;
    EXPECT_EQ(Run("[a.defaultAnimation, a.frame, a.animationCount, a.animationDone].join()"),
              "Once3,0,1,false");
    Run("a.Queue('Loop4'); a.Queue('Next')");
    EXPECT_EQ(Run("a.animationCount"), "3");
    Animator::UpdateAll(0.45f); // past Once3 and into Loop4's frame 1
    EXPECT_EQ(Run("[a.frame, a.animationCount].join()"), "1,2");
    EXPECT_EQ(Run("JSON.stringify(a.points)"), R"([{"x":1,"y":2},{"x":-3,"y":0.5}])");
    EXPECT_EQ(Run("JSON.stringify(a.flags)"), R"(["grab","loud"])");
    EXPECT_EQ(Run("[a.HasFlag('grab'), a.HasFlag('gra'), a.HasFlag()].join()"), "true,false,false");
    // A script's setter on Object.prototype never runs for the results.
    Run("Object.defineProperty(Object.prototype, 'x', {set(v) { throw 'poisoned'; }});"
        "Object.defineProperty(Array.prototype, '0', {set(v) { throw 'poisoned'; }});");
    EXPECT_EQ(Run("a.points[1].x"), "-3");
    EXPECT_EQ(Run("a.flags[0]"), "grab");

    // "Set" replaces the queue and starts at once.
    Run("a.Set('Next')");
    const Animator& animator = AnimatorOf(*t.game->FindEntityByID(id).Get());
    EXPECT_EQ(animator.timeLeft, 0.2f);
    EXPECT_EQ(Run("[a.frame, a.animationCount].join()"), "0,1");
    Run("a.Clear()");
    Animator::UpdateAll(0.1f);
    EXPECT_EQ(Run("[a.frame, a.animationCount, a.animationDone, a.points.length, a.flags.length,"
                  " a.HasFlag('grab')].join()"),
              "0,0,true,0,0,false");
}

TEST_F(AnimatorWorld, AGoneAnimatorAnswersNothingAndANameConvertsFirst) {
    Entity& entity = Make("a", {}, "Loop4");
    const std::string id = std::to_string(entity.id);
    // The conversion of the name destroys the entity: nothing is queued.
    EXPECT_EQ(Run("a.Queue({toString() { destroy(" + id + "); return 'Next'; }}); 'quiet'"),
              "quiet");
    EXPECT_EQ(Run("[a.frame, a.animationCount, a.points, a.HasFlag('x')].map(String).join()"),
              "undefined,undefined,undefined,undefined");
    EXPECT_EQ(Run("a.Set('Loop4'); a.Clear(); 'quiet'"), "quiet");
}

} // namespace
} // namespace Trel
