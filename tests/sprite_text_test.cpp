/*
 * Tests the SpriteText component through the game's update. Each test builds entities with a text
 * in one of two spaces and runs one update per frame into a freshly reset write buffer. It then
 * checks the text draw requests queued there. The sprite text pool outlives the game's shutdown
 * after each test, and the last test checks that its slots are reused.
 */
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "game_fixture.h"
#include "graphics/sprite_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Trel {
namespace {

// Sprite texts of two spaces, "main" and "hud", queued by the game update.
struct SpriteTexts : ::testing::Test {
    void SetUp() override {
        // Registration comes first so that AddComponent("SpriteText") in Make can find the type.
        SpriteText::RegisterType();
        main = &t.game->CreateSpace("main");
        hud = &t.game->CreateSpace("hud");
    }
    void TearDown() override { t.game->Shutdown(); }

    Entity& Make(Space& space, Vector2 at) {
        Entity& entity = *space.CreateEntity("label").Get();
        entity.transform.translation = at;
        entity.AddComponent("SpriteText");
        entity.InitializeComponents();
        return entity;
    }

    std::vector<TextDrawRequest> Frame() {
        RenderBuffer& buffer = t.game->WriteBuffer();
        // Resetting before the update leaves only this frame's requests. The texts are returned by
        // value, so they survive the next reset.
        buffer.Reset(0);
        t.game->Update(0.0f);
        return buffer.texts;
    }

    testing::TestGame t;
    Space* main = nullptr;
    Space* hud = nullptr;
};

TEST_F(SpriteTexts, ANewTextIsEmptyWhiteCourierOfSizeTwelveAtItsEntity) {
    Make(*hud, {2.0f, -3.0f});
    // Two frames show that the request is queued again every frame, not only on the first. Texts
    // in hud, the second space created, are expected at camera index 1.
    for (int frame = 0; frame < 2; ++frame) {
        const std::vector<TextDrawRequest> queued = Frame();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].text, "");
        EXPECT_EQ(queued[0].font, "Courier New");
        EXPECT_EQ(queued[0].size, 12.0f);
        EXPECT_EQ(queued[0].color, 0xFFFFFFFFu);
        EXPECT_EQ(queued[0].x, 2.0f);
        EXPECT_EQ(queued[0].y, -3.0f);
        EXPECT_EQ(queued[0].cameraIndex, 1);
        EXPECT_FALSE(queued[0].screenSpace);
    }
}

TEST_F(SpriteTexts, ColoursPackRedFirstWithChannelsTruncatedAndHeldToTheirRange) {
    struct Case {
        Color color;
        uint32_t packed;
    };
    // Channels are scaled by 255 and truncated, with red in the low byte. Green 0.5 gives 127.5,
    // kept as 0x7F, so {1, 0.5, 0, 1} packs to 0xFF007FFF. The last case holds 2.0 and 1.5 to 0xFF
    // and -1.0 to 0.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFF007FFFu},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
        {{0.1f, 0.2f, 0.3f, 0.4f}, 0x664C3319u},
        {{2.0f, -1.0f, 0.5f, 1.5f}, 0xFF7F00FFu},
    };
    Entity& entity = Make(*main, {});
    for (const Case& c : cases) {
        entity.GetComponent("SpriteText")
            ->SetColor("color", c.color.r, c.color.g, c.color.b, c.color.a);
        const std::vector<TextDrawRequest> queued = Frame();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].color, c.packed) << std::hex << c.packed;
    }
}

TEST_F(SpriteTexts, TextsOfAPausedSpaceDisappearUntilItRunsAgain) {
    Entity& entity = Make(*main, {});
    entity.GetComponent("SpriteText")->SetString("text", "Score");
    main->paused = true;
    // A paused space queues nothing, and its text returns unchanged once it runs again.
    EXPECT_TRUE(Frame().empty());
    main->paused = false;
    const std::vector<TextDrawRequest> queued = Frame();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].text, "Score");
}

TEST_F(SpriteTexts, TheShutdownKeepsThePoolForTheNextRun) {
    Make(*main, {});
    Make(*hud, {});
    const size_t slots = SpriteText::Pool().size();
    // TearDown shuts the game down again after this test.
    t.game->Shutdown();
    // Every text was released with its entity; the slots wait for reuse.
    EXPECT_EQ(SpriteText::Pool().size(), slots);
    EXPECT_GE(SpriteText::FreeSlots(), 2u);
    Space& next = t.game->CreateSpace("main");
    Make(next, {});
    // The new text takes a freed slot, so the pool does not grow.
    EXPECT_EQ(SpriteText::Pool().size(), slots);
    EXPECT_EQ(Frame().size(), 1u);
}

} // namespace
} // namespace Trel
