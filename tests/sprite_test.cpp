/*
 * Tests the Sprite component: how one pass of the sprite pool turns each live sprite into a
 * SpriteDrawRecord in the game's write buffer, and how scripts reach a sprite's properties.
 * SpriteWorld registers Sprite, a hook-less Body under the name RigidBody and the bloom and blur
 * markers. It also loads a few images into the game's image map and resets the tweening globals
 * stepAccumulator and suspendTweening around each test. Frame empties the write buffer and runs
 * Sprite::UpdateAll once, so a test changes an entity's transform or look and then reads back what
 * that single pass queued. SpriteObject binds Sprite to a script isolate and exposes two entities
 * as script globals.
 */
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/space.h"
#include "core/system_component.h"
#include "event_fixture.h"
#include "game_fixture.h"
#include "graphics/bloom_effect.h"
#include "graphics/blur_effect.h"
#include "graphics/sprite.h"
#include "graphics/window.h"
#include "platform/null/null_window.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Trel {
namespace {

// A body as far as a sprite sees one: a component of that name.
struct Body : SystemComponent<Body> {
    // A sprite reacts to the presence of a component named RigidBody on its entity, so these hooks
    // need no work.
    void Initialize() override {}
    void Shutdown() override {}
    void Update(float) override {}
};

// An image's size in units is width and height divided by pixelsPerUnit, so hero (64 × 32 at 32)
// is 2 × 1 units. uvRight differs between the images so that a record's uvRight shows which image
// was selected.
Image MakeImage(const std::string& name, float width, float height, uint32_t pixelsPerUnit,
                float uvRight = 1.0f) {
    Image image;
    image.name = name;
    image.width = width;
    image.height = height;
    image.pixelsPerUnit = pixelsPerUnit;
    image.uvRight = uvRight;
    image.uvBottom = 1.0f;
    return image;
}

// Sprites of the space "main" drawn into the game's write buffer, with a
// 1920 x 1080 window and a size-15 camera at the origin.
struct SpriteWorld : ::testing::Test {
    void SetUp() override {
        // The tweening globals and the id counter outlive a test, so each test starts with no
        // accumulated step and tweening allowed.
        stepAccumulator = 0.0f;
        suspendTweening = false;
        nextEntityId = 0;
        t.game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
        Resize(1920, 1080);
        Sprite::RegisterType();
        // Registered under the name RigidBody so that entities can add it by that name.
        Body::Register("RigidBody", {}, false);
        BloomEffect::RegisterType();
        BlurEffect::RegisterType();
        auto& images = t.game->resources->images;
        images["hero"] = MakeImage("hero", 64, 32, 32, 0.5f);
        images["block"] = MakeImage("block", 32, 32, 32);
        images["bolt"] = MakeImage("bolt", 32, 32, 32, 0.25f);
        // A glow image keeps its base image's name.
        images["bolt_glow"] = MakeImage("bolt", 32, 32, 32, 0.75f);
        space = &t.game->CreateSpace("main");
    }

    void TearDown() override {
        // The game is shut down before the component pools are cleared, and the globals are reset
        // again, so one test's sprites and markers do not reach the next.
        t.game->Shutdown();
        Body::ClearAll();
        BloomEffect::ClearAll();
        BlurEffect::ClearAll();
        stepAccumulator = 0.0f;
        suspendTweening = false;
    }

    // Sets the client size on the window in place; the next Frame culls against the new shape.
    void Resize(int width, int height) {
        t.game->window->width = width;
        t.game->window->height = height;
    }

    // Creates an entity in the given space, or in main when none is given, and gives it a Sprite
    // naming the image. InitializeComponents is called because that is when the sprite looks at
    // its owner.
    Entity& Make(const std::string& image, const std::string& name = "hero", Space* in = nullptr) {
        Entity& entity = *(in ? in : space)->CreateEntity(name).Get();
        entity.AddComponent("Sprite")->SetString("image", image);
        entity.InitializeComponents();
        return entity;
    }

    static Sprite& SpriteOf(Entity& entity) {
        // The entity must carry a Sprite, because static_cast does no type check.
        return static_cast<Sprite&>(*entity.GetComponent("Sprite").Get());
    }

    // One frame of the sprite pool; the records it queued.
    std::vector<SpriteDrawRecord> Frame() {
        RenderBuffer& buffer = t.game->WriteBuffer();
        // Reset(0) empties the buffer so the returned copy holds only this pass's records.
        buffer.Reset(0);
        Sprite::UpdateAll(0.016f);
        return buffer.sprites;
    }

    testing::TestGame t;
    Space* space = nullptr;
};

TEST_F(SpriteWorld, TheDrawnPositionFollowsTheStepAccumulatorOnlyWhenTweening) {
    struct Case {
        const char* what;
        std::string name;
        bool tweening, paused, suspended;
        float drawnX;
    };
    const Case cases[] = {
        // One unit a frame, a quarter step into the next: 0.75 behind.
        {"tweening", "mover", true, false, false, 0.25f},
        {"tweening off", "mover", false, false, false, 1.0f},
        {"the entity named Parallax", "Parallax", true, false, false, 1.0f},
        {"a paused space", "mover", true, true, false, 1.0f},
        {"suspended tweening", "mover", true, false, true, 1.0f},
    };
    for (const Case& c : cases) {
        Entity& entity = Make("block", c.name);
        SpriteOf(entity).Look().tweening = c.tweening;
        space->paused = c.paused;
        suspendTweening = c.suspended;
        stepAccumulator = 0.0f;
        // This first pass stores x 0 and scale 1 as the previous state, because the entity has no
        // body.
        EXPECT_EQ(Frame().size(), 1u) << c.what;
        entity.transform.translation.x = 1.0f;
        entity.transform.scale = {3.0f, 1.0f};
        // Previous x 0, current x 1, and an accumulator a quarter of fixedStep give 0 + 0.25 × (1
        // - 0) = 0.25; each of the other cases draws the current value 1.
        stepAccumulator = fixedStep * 0.25f;
        const std::vector<SpriteDrawRecord> drawn = Frame();
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(drawn[0].x, c.drawnX) << c.what;
        // The scale glides the same way: from 1 to 3, a quarter of the way.
        const float scale = c.drawnX == 1.0f ? 3.0f : 1.5f;
        EXPECT_FLOAT_EQ(drawn[0].width, scale) << c.what;
        // Without a body the sprite keeps the previous state itself.
        EXPECT_EQ(entity.transform.previousTranslation.x, 1.0f) << c.what;
        // A destroyed entity queues no record, so the next case's passes each see exactly one
        // sprite.
        entity.Destroy();
    }
}

TEST_F(SpriteWorld, AnEntityWithABodyKeepsThePreviousStateOfItsSteps) {
    Entity& entity = *space->CreateEntity("body").Get();
    // RigidBody is added before InitializeComponents, so the sprite finds a body when it looks at
    // its owner.
    entity.AddComponent("RigidBody");
    entity.AddComponent("Sprite")->SetString("image", "block");
    entity.InitializeComponents();
    Frame();
    entity.transform.translation.x = 2.0f;
    stepAccumulator = fixedStep * 0.5f;
    // With a body the sprite leaves previousTranslation at 0, so halfway from 0 to 2 is 1, and it
    // stays 1 on every pass.
    EXPECT_FLOAT_EQ(Frame()[0].x, 1.0f);
    EXPECT_EQ(entity.transform.previousTranslation.x, 0.0f);
    EXPECT_FLOAT_EQ(Frame()[0].x, 1.0f);

    // The owner is looked at once after each Initialize: a body that leaves
    // counts only from the next one.
    entity.RemoveComponent("RigidBody");
    // Still 0: the sprite keeps treating the entity as having a body until it is initialised
    // again.
    Frame();
    EXPECT_EQ(entity.transform.previousTranslation.x, 0.0f);
    SpriteOf(entity).Initialize();
    Frame();
    // After Initialize the sprite finds no body, and its next pass writes the current x into the
    // previous state.
    EXPECT_EQ(entity.transform.previousTranslation.x, 2.0f);
}

TEST_F(SpriteWorld, AnImageNameTheMapLacksIsReportedOnceAndKeepsTheSelection) {
    testing::ConsoleCapture capture;
    // Neither sprite can select ghost: none is left with no image, and kept keeps hero.
    Entity& none = Make("ghost", "none");
    Entity& kept = Make("hero", "kept");
    EXPECT_EQ(Frame().size(), 1u);
    kept.GetComponent("Sprite")->SetString("image", "ghost");
    const std::vector<SpriteDrawRecord> drawn = Frame();
    // A third pass logs nothing more, because each sprite reports a missing name only once.
    Frame();

    EXPECT_EQ(testing::Count(capture.console.text, "Sprite::SetImage failed"), 2);
    EXPECT_EQ(testing::Count(capture.console.text, "Image \"ghost\" not found!"), 2);
    // The two lines, then the entity whose sprite named the image.
    const std::string plain = testing::Plain(capture.console.text);
    for (const char* owner : {"none", "kept"}) {
        EXPECT_EQ(testing::Count(plain, std::string("Image \"ghost\" not found!\n    The Sprite of "
                                                    "entity \"") +
                                            owner + "\" in space \"main\" names it.\n"),
                  1)
            << plain;
    }
    EXPECT_EQ(SpriteOf(none).image, "");
    EXPECT_EQ(SpriteOf(none).Look().imageRecord, nullptr);
    EXPECT_EQ(SpriteOf(kept).image, "hero");
    // Only kept draws, still showing hero with its 0.5 uvRight.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].image, &t.game->resources->images["hero"]);
    EXPECT_EQ(drawn[0].uvRight, 0.5f);
}

TEST_F(SpriteWorld, SwitchingBetweenAnImageAndItsGlowImageSwitches) {
    // Each selection points at the map entry under the key asked for, even though the bolt_glow
    // record carries the name bolt.
    Entity& entity = Make("bolt_glow");
    EXPECT_EQ(Frame()[0].uvRight, 0.75f);
    for (const char* name : {"bolt", "bolt_glow", "bolt"}) {
        SpriteOf(entity).SetImage(name);
        EXPECT_EQ(SpriteOf(entity).Look().imageRecord, &t.game->resources->images[name]) << name;
        EXPECT_EQ(SpriteOf(entity).image, name);
    }
    // The last selection, bolt, draws with bolt's uvRight.
    EXPECT_EQ(Frame()[0].uvRight, 0.25f);
}

TEST_F(SpriteWorld, AnEmptyImageQueuesAndSelectsNothing) {
    testing::ConsoleCapture capture;
    // An empty name is not a missing image: nothing is logged and nothing is queued.
    Entity& entity = Make("");
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(SpriteOf(entity).Look().imageRecord, nullptr);
    EXPECT_EQ(capture.console.text, "");
    // An entity that cannot be measured may always show.
    EXPECT_TRUE(Sprite::IsOnScreen(*space, entity));
}

TEST_F(SpriteWorld, TheImageSizeInUnitsTimesTheScaleIsDrawnAroundThePivot) {
    // 64 × 64 pixels at 32 pixels per unit is 2 × 2 units.
    Image pivoted = MakeImage("pivoted", 64, 64, 32);
    pivoted.pivotX = 0.5f;
    pivoted.pivotY = -0.25f;
    t.game->resources->images["pivoted"] = pivoted;
    struct Case {
        const char* image;
        Vector2 at, scale;
        float x, y, width, height;
    };
    // The record is placed at translation minus pivot times drawn size. pivoted at (1, 1) with
    // scale (1, 2) is drawn 2 × 4, so x = 1 - 0.5 × 2 = 0 and y = 1 - (-0.25) × 4 = 2. A negative
    // scale gives a negative width, not a shifted position.
    const Case cases[] = {
        {"hero", {1.0f, 2.0f}, {2.0f, 1.0f}, 1.0f, 2.0f, 4.0f, 1.0f},
        {"block", {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.0f, 1.0f, 1.0f},
        {"block", {0.0f, 0.0f}, {-1.0f, 3.0f}, 0.0f, 0.0f, -1.0f, 3.0f},
        {"pivoted", {1.0f, 1.0f}, {1.0f, 2.0f}, 0.0f, 2.0f, 2.0f, 4.0f},
    };
    for (const Case& c : cases) {
        Entity& entity = Make(c.image);
        // With tweening off the first pass already draws the current transform.
        SpriteOf(entity).Look().tweening = false;
        entity.transform.translation = c.at;
        entity.transform.scale = c.scale;
        const std::vector<SpriteDrawRecord> drawn = Frame();
        ASSERT_EQ(drawn.size(), 1u) << c.image;
        EXPECT_FLOAT_EQ(drawn[0].x, c.x) << c.image;
        EXPECT_FLOAT_EQ(drawn[0].y, c.y) << c.image;
        EXPECT_FLOAT_EQ(drawn[0].width, c.width) << c.image;
        EXPECT_FLOAT_EQ(drawn[0].height, c.height) << c.image;
        entity.Destroy();
    }
}

TEST_F(SpriteWorld, SpritesOffTheViewOfTheWindowAreCulled) {
    // A 1 x 1 sprite on the x axis; a 30 x 1 one mirrored.
    struct Case {
        int width, height;
        float x, scaleX;
        bool drawn;
    };
    const Case cases[] = {
        {1920, 1080, 15.9f, 1.0f, true},
        {1920, 1080, 16.1f, 1.0f, false},
        // At 16:10 the view keeps the 16:9 width and shows more height.
        {1920, 1200, 16.3f, 1.0f, true},
        {1920, 1200, 16.5f, 1.0f, false},
        {2560, 1080, 19.5f, 1.0f, true},
        {2560, 1080, 20.5f, 1.0f, false},
        // A mirrored sprite reaches as far as an unmirrored one.
        {1920, 1080, 25.0f, 30.0f, true},
        {1920, 1080, 25.0f, -30.0f, true},
        // A window without height has no view to measure: nothing is culled.
        {1920, 0, 100.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        Resize(c.width, c.height);
        Entity& entity = Make("block");
        entity.transform.translation.x = c.x;
        // A 30-unit-wide sprite at 25 reaches back into the view whichever way it faces, so
        // culling uses the size's magnitude.
        entity.transform.scale.x = c.scaleX;
        EXPECT_EQ(Frame().size(), c.drawn ? 1u : 0u)
            << c.width << "x" << c.height << " at " << c.x << " scale " << c.scaleX;
        // IsOnScreen must agree with what the pass queued.
        EXPECT_EQ(Sprite::IsOnScreen(*space, entity), c.drawn)
            << c.width << "x" << c.height << " at " << c.x << " scale " << c.scaleX;
        entity.Destroy();
    }
    // The camera's position, not the shake, decides.
    Resize(1920, 1080);
    Entity& entity = Make("block");
    entity.transform.translation.x = 30.0f;
    // The shake offset alone would bring x 30 into view, yet culling still measures from the
    // camera's position at 0.
    space->camera.shakeOffset = {20.0f, 0.0f};
    EXPECT_TRUE(Frame().empty());
    space->camera.transform.translation.x = 20.0f;
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(SpriteWorld, EverySpriteIsCulledByItsOwnSpacesCamera) {
    // In pool order the spaces alternate, so no sprite is measured against
    // the camera of the sprite before it.
    Space& far = t.game->CreateSpace("far");
    // Only far's camera moves, to x 100.
    far.camera.transform.translation.x = 100.0f;
    Make("block", "main off").transform.translation.x = 100.0f;
    Make("block", "far on", &far).transform.translation.x = 100.0f;
    Make("block", "main on");
    Make("block", "far off", &far);
    // Records keep pool order: far on comes before main on, and each record carries its own
    // space's camera index.
    const std::vector<SpriteDrawRecord> drawn = Frame();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].cameraIndex, far.index);
    EXPECT_EQ(drawn[0].x, 100.0f);
    EXPECT_EQ(drawn[1].cameraIndex, space->index);
    EXPECT_EQ(drawn[1].x, 0.0f);
}

TEST_F(SpriteWorld, HiddenAndNearlyTransparentSpritesAreNotDrawn) {
    struct Case {
        bool visible;
        float alpha;
        bool drawn;
    };
    // The cutoff lies between alpha 0.0001, which is still drawn, and 0.00005, which is skipped.
    for (const Case& c :
         {Case{true, 1.0f, true}, Case{true, 0.0001f, true}, Case{true, 0.00005f, false},
          Case{true, 0.0f, false}, Case{false, 1.0f, false}}) {
        Entity& entity = Make("block");
        SpriteOf(entity).Look().visible = c.visible;
        SpriteOf(entity).Look().color.a = c.alpha;
        EXPECT_EQ(Frame().size(), c.drawn ? 1u : 0u) << c.visible << " " << c.alpha;
        entity.Destroy();
    }
}

TEST_F(SpriteWorld, BrightnessAboveFiveIsLoweredOnlyWhenDrawn) {
    Entity& shown = Make("block", "shown");
    Entity& hidden = Make("block", "hidden");
    Entity& far = Make("block", "far");
    SpriteOf(hidden).Look().visible = false;
    far.transform.translation.x = 100.0f;
    // Only shown is drawn; hidden is invisible and far is culled.
    for (Entity* entity : {&shown, &hidden, &far})
        entity->GetComponent("Sprite")->SetFloat("brightness", 7.0f);
    const std::vector<SpriteDrawRecord> drawn = Frame();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].brightness, 5.0f);
    // The clamp to 5 is written back into the drawn sprite's property, while the undrawn sprites
    // keep 7.
    EXPECT_EQ(shown.GetComponent("Sprite")->GetFloat("brightness"), 5.0f);
    EXPECT_EQ(hidden.GetComponent("Sprite")->GetFloat("brightness"), 7.0f);
    EXPECT_EQ(far.GetComponent("Sprite")->GetFloat("brightness"), 7.0f);
}

TEST_F(SpriteWorld, TheRecordCarriesTheSpritesValuesItsSpaceAndItsEffects) {
    // The record's cameraIndex is the index of the sprite's own space, which is 1 for this second
    // space.
    Space& hud = t.game->CreateSpace("hud");
    Entity& plain = Make("hero", "plain", &hud);
    SpriteLook& sprite = SpriteOf(plain).Look();
    sprite.depth = 3.0f;
    sprite.flipX = true;
    sprite.glowEnabled = true;
    sprite.glowColor = {0.5f, 0.25f, 1.0f, 1.0f};
    sprite.color = {1.0f, 0.0f, 0.0f, 0.5f};
    plain.transform.rotation = 1.5f;

    const std::vector<SpriteDrawRecord> drawn = Frame();
    ASSERT_EQ(drawn.size(), 1u);
    const SpriteDrawRecord& record = drawn[0];
    EXPECT_EQ(record.depth, 3.0f);
    EXPECT_EQ(record.cameraIndex, 1);
    EXPECT_EQ(record.rotation, 1.5f);
    EXPECT_TRUE(record.flipX);
    EXPECT_FALSE(record.flipY);
    EXPECT_TRUE(record.glowEnabled);
    EXPECT_EQ(record.glowColor.g, 0.25f);
    EXPECT_EQ(record.color.a, 0.5f);
    // uvRight comes from the hero image, not from the look.
    EXPECT_EQ(record.uvRight, 0.5f);
    EXPECT_FALSE(record.isParticles);
}

// A bloom marker left at its default gives threshold 0, not the 1 of a
// sprite without one; an inactive blur marker is no blur at all.
TEST_F(SpriteWorld, TheRecordCarriesTheEffectMarkersOfItsEntity) {
    struct Case {
        const char* what;
        bool bloom, blur;
        std::optional<float> threshold;
        std::optional<bool> active;
        bool hasBloom;
        float bloomThreshold;
        bool blurred;
    };
    const Case cases[] = {
        {"no marker", false, false, {}, {}, false, 1.0f, false},
        {"default bloom", true, false, {}, {}, true, 0.0f, false},
        {"bloom at 0.75", true, false, 0.75f, {}, true, 0.75f, false},
        {"default blur", false, true, {}, {}, false, 1.0f, false},
        {"active blur", false, true, {}, true, false, 1.0f, true},
        {"both", true, true, 2.0f, true, true, 2.0f, true},
    };
    // Entities are made in case order, so the pool draws them in that order and record i matches
    // case i.
    for (const Case& c : cases) {
        Entity& entity = Make("hero", c.what);
        if (c.bloom)
            entity.AddComponent("BloomEffect");
        if (c.blur)
            entity.AddComponent("BlurEffect");
        if (c.threshold)
            entity.GetComponent("BloomEffect")->SetFloat("threshold", *c.threshold);
        if (c.active)
            entity.GetComponent("BlurEffect")->SetBool("active", *c.active);
    }
    const std::vector<SpriteDrawRecord> drawn = Frame();
    ASSERT_EQ(drawn.size(), std::size(cases));
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].hasBloom, cases[i].hasBloom) << cases[i].what;
        EXPECT_EQ(drawn[i].bloomThreshold, cases[i].bloomThreshold) << cases[i].what;
        EXPECT_EQ(drawn[i].blur, cases[i].blurred) << cases[i].what;
    }

    // Taking a marker off changes the next frame's record.
    space->FindEntityByName("both")->RemoveComponent("BloomEffect");
    const std::vector<SpriteDrawRecord> after = Frame();
    ASSERT_EQ(after.size(), std::size(cases));
    EXPECT_FALSE(after.back().hasBloom);
    // Without a bloom marker the threshold returns to 1.
    EXPECT_EQ(after.back().bloomThreshold, 1.0f);
    EXPECT_TRUE(after.back().blur);

    // So does putting one on.
    space->FindEntityByName("no marker")->AddComponent("BlurEffect")->SetBool("active", true);
    const std::vector<SpriteDrawRecord> added = Frame();
    ASSERT_EQ(added.size(), std::size(cases));
    // no marker was made first, so its record is the front one.
    EXPECT_TRUE(added.front().blur);
}

TEST_F(SpriteWorld, TheGameUpdateDrawsSpritesOfPausedSpacesAtTheirCurrentPosition) {
    Entity& entity = Make("block");
    space->paused = true;
    t.game->Update(0.0f);
    entity.transform.translation.x = 1.0f;
    stepAccumulator = fixedStep * 0.5f;
    // The buffer is emptied so that only the second Update's records are read. With the space
    // paused, the half-step accumulator is ignored and x is the current 1.
    t.game->WriteBuffer().Reset(0);
    t.game->Update(0.0f);
    const std::vector<SpriteDrawRecord>& drawn = t.game->WriteBuffer().sprites;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 1.0f);
}

// Sprites reached from script through their entity as `hero`.
struct SpriteObject : testing::EventWorld {
    // Sprite is registered and bound to the isolate before the entity adds one.
    void SetUp() override {
        EventWorld::SetUp();
        Sprite::RegisterType();
        Sprite::BindScript(isolate);
        t.game->resources->images["block"] = MakeImage("block", 32, 32, 32);
        // hero carries a Sprite with no image; bare has none, so bare.Sprite reads as empty.
        Entity& entity = NewEntity("hero");
        entity.AddComponent("Sprite");
        hero = static_cast<Sprite*>(entity.GetComponent("Sprite").Get());
        Entity& bare = NewEntity("bare");
        ScriptEntry entry(isolate);
        const v8::Local<v8::Object> global = entry.Entered()->Global();
        // Each entity's script object becomes a global of the entered context; Check stops the
        // process if a set fails.
        global->Set(entry.Entered(), ScriptString(isolate, "hero"), entity.ScriptObject()).Check();
        global->Set(entry.Entered(), ScriptString(isolate, "bare"), bare.ScriptObject()).Check();
    }
    Sprite* hero = nullptr;
};

TEST_F(SpriteObject, ScriptsReadAndWriteEveryPropertyByItsName) {
    // Defaults: empty image, visible, depth 0, tweening on and an opaque color; bare.Sprite joins
    // as an empty string.
    EXPECT_EQ(Run("[hero.Sprite.image, hero.Sprite.visible, hero.Sprite.depth,"
                  " hero.Sprite.tweening, hero.Sprite.color.a, bare.Sprite].join()"),
              ",true,0,true,1,");
    // Writes are converted to each property's type: '3' becomes depth 3, while 1 and 0 become true
    // and false. glowColor takes the color's values, so its g is 0.
    Run("var s = hero.Sprite; s.image = 'block'; s.color = {r: 1, g: 0, b: 0, a: 0.5};"
        "s.depth = '3'; s.flipY = 1; s.glowColor = s.color; s.brightness = 7;"
        "s.visible = 0; s.glowEnabled = true; s.flipX = true; s.tweening = false;");
    EXPECT_EQ(hero->image, "block");
    EXPECT_EQ(hero->Look().color.a, 0.5f);
    EXPECT_EQ(hero->Look().glowColor.g, 0.0f);
    EXPECT_EQ(hero->Look().depth, 3.0f);
    EXPECT_TRUE(hero->Look().flipX && hero->Look().flipY && hero->Look().glowEnabled);
    EXPECT_FALSE(hero->Look().visible || hero->Look().tweening);
    // No pass has run yet, so brightness 7 has not been clamped to 5.
    EXPECT_EQ(hero->Look().brightness, 7.0f);
    // Every read of hero.Sprite yields the same script object.
    EXPECT_EQ(Run("hero.Sprite === s"), "true");
}

TEST_F(SpriteObject, AnImageAScriptWritesIsSelectedByTheNextUpdate) {
    t.game->resources->images["dot"] = MakeImage("dot", 16, 16, 32);
    for (const char* name : {"block", "dot", "block"}) {
        Run(std::string("hero.Sprite.image = '") + name + "';");
        // Update selects the written name, pointing imageRecord at that name's map entry.
        hero->Update(0.0f);
        EXPECT_EQ(hero->Look().imageRecord, &t.game->resources->images[name]) << name;
    }
}

} // namespace
} // namespace Trel
