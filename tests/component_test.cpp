/*
 * Exercises the component system through Gauge, a native type with one registered property of each
 * kind. The tests cover registration, default values, the typed property accessors, pooled slots
 * and the handles that refer to them, update passes, and clearing the pool. Each fixture registers
 * Gauge and resets its static hooks before the test body, and clears the pool afterwards, because
 * Gauge's statics and pool outlive any single fixture. Tests check an accessor by casting the
 * component behind a handle back to Gauge and reading the field directly.
 */
#include "core/component.h"
#include "core/entity.h"
#include "core/space.h"
#include "core/system_component.h"
#include "game_fixture.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <vector>

namespace Trel {
namespace {

// A native type with one property of every kind.
struct Gauge : SystemComponent<Gauge> {
    bool lit = false;
    uint32_t mask = 0;
    int32_t count = 0;
    float level = 0.0f;
    // Differs from the registered default "registered", so a test can tell that registration
    // overwrote the constructor's value.
    std::string label = "constructed";
    // Differs from the registered 9, 9, which shows that vector properties keep the constructor's
    // value instead.
    Vector2 offset{3.0f, 4.0f};
    std::vector<Vector2> outline{{1.0f, 1.0f}};
    Color tint{0.5f, 0.5f, 0.5f, 0.5f};

    // Per-instance count of Update calls, which tests read to see which components a pass reached.
    int updates = 0;
    // Run once by the next update of any gauge: lets a test act inside a pass.
    static inline std::function<void()> duringUpdate;
    // Static, so it counts Shutdown calls across every gauge; SetUp and some tests reset it before
    // counting.
    static inline int shutdowns = 0;

    void Initialize() override {}
    void Shutdown() override { ++shutdowns; }
    void Update(float) override {
        ++updates;
        // std::exchange empties the hook before calling it, so the action runs only once, even
        // when it creates gauges during the pass.
        if (auto act = std::exchange(duringUpdate, nullptr))
            act();
    }
};

// The defaults here differ on purpose from Gauge's field initializers, which lets tests see which
// value a new component holds.
PropertyTable GaugeProperties() {
    return {
        {"lit", PropertyInfo(FieldOf<&Gauge::lit>(), true)},
        {"mask", PropertyInfo(FieldOf<&Gauge::mask>(), 0xF0u)},
        {"count", PropertyInfo(FieldOf<&Gauge::count>(), -7)},
        {"level", PropertyInfo(FieldOf<&Gauge::level>(), 2.5f)},
        {"label", PropertyInfo(FieldOf<&Gauge::label>(), std::string("registered"))},
        {"offset", PropertyInfo(FieldOf<&Gauge::offset>(), 9.0f, 9.0f)},
        {"outline", PropertyInfo(FieldOf<&Gauge::outline>())},
        {"tint", PropertyInfo(FieldOf<&Gauge::tint>())},
    };
}

struct Components : ::testing::Test {
    void SetUp() override {
        // The tests below expect exactly these eight properties and a type that is not pausable.
        Gauge::Register("Gauge", GaugeProperties(), false);
        // Statics survive between fixtures, so a count or hook left by an earlier test would leak
        // into this one.
        Gauge::shutdowns = 0;
        Gauge::duringUpdate = nullptr;
    }
    // Emptying the pool after each test lets the next test's slots start again at index 0, as the
    // poolIndex checks require.
    void TearDown() override { Gauge::ClearAll(); }

    Entity& NewEntity() { return *space.CreateEntity("thing").Get(); }
    Handlet<Component> NewGauge() { return NewEntity().AddComponent("Gauge"); }
    static Gauge& AsGauge(const Handlet<Component>& handle) {
        return static_cast<Gauge&>(*handle.Get());
    }

    testing::TestGame test;
    Game& game = *test.game;
    // Member order matters: game reads test.game, and space needs game, so these three must stay
    // declared in this order.
    Space& space = game.CreateSpace("main");
};

TEST_F(Components, FirstRegistrationOfANameWins) {
    // The second registration, with an empty table, is ignored: the eight properties and lit's
    // default of true remain.
    Gauge::Register("Gauge", {}, false);
    const ComponentType* type = game.FindComponentType("Gauge");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, ComponentKind::System);
    EXPECT_EQ(type->properties.size(), 8u);
    EXPECT_TRUE(NewGauge()->GetBool("lit"));
}

TEST_F(Components, AskingForAnUnknownTypeLeavesItsRegistrationOpen) {
    Entity& entity = NewEntity();
    // Adding an unknown type fails without leaving a placeholder entry behind, which the lookup
    // and count below confirm.
    EXPECT_FALSE(entity.AddComponent("Lamp"));
    EXPECT_FALSE(entity.HasComponent("Lamp"));
    EXPECT_EQ(game.FindComponentType("Lamp"), nullptr);
    EXPECT_EQ(game.componentTypes.count("Lamp"), 0u);

    game.RegisterComponentType("Lamp", ComponentType("Lamp", &Gauge::Create));
    EXPECT_TRUE(entity.AddComponent("Lamp"));
    // A default-constructed ComponentType creates nothing and returns an empty handle.
    EXPECT_FALSE(ComponentType().Create(&entity));
}

TEST_F(Components, ANewComponentHoldsItsTypesDefaults) {
    Component& gauge = *NewGauge();
    EXPECT_TRUE(gauge.alive);
    EXPECT_EQ(gauge.typeName, "Gauge");
    EXPECT_TRUE(gauge.GetBool("lit"));
    EXPECT_EQ(gauge.GetUnsigned("mask"), 0xF0u);
    EXPECT_EQ(gauge.GetInt("count"), -7);
    EXPECT_EQ(gauge.GetFloat("level"), 2.5f);
    EXPECT_EQ(gauge.GetString("label"), "registered");
    // Vector and point-list properties keep what the constructor set.
    EXPECT_EQ(gauge.GetVector("offset").x, 3.0f);
    EXPECT_EQ(gauge.GetVector("offset").y, 4.0f);
    ASSERT_EQ(gauge.GetPointList("outline").size(), 1u);
    // A registered colour is always opaque white, whatever the constructor set.
    const Color tint = gauge.GetColor("tint");
    EXPECT_EQ(tint.r + tint.g + tint.b + tint.a, 4.0f);
}

TEST_F(Components, SettersWriteTheNamedField) {
    const Handlet<Component> handle = NewGauge();
    Component& gauge = *handle;
    gauge.SetBool("lit", false);
    gauge.SetUnsigned("mask", 3u);
    gauge.SetInt("count", 12);
    gauge.SetFloat("level", -1.5f);
    gauge.SetString("label", "set");
    gauge.SetVector("offset", 5.0f, 6.0f);
    gauge.SetPointList("outline", {{1, 2}, {3, 4}});
    gauge.SetColor("tint", 0.1f, 0.2f, 0.3f, 0.4f);
    const Gauge& fields = AsGauge(handle);
    EXPECT_FALSE(fields.lit);
    EXPECT_EQ(fields.mask, 3u);
    EXPECT_EQ(fields.count, 12);
    EXPECT_EQ(fields.level, -1.5f);
    EXPECT_EQ(fields.label, "set");
    EXPECT_EQ(fields.offset.y, 6.0f);
    EXPECT_EQ(fields.outline.size(), 2u);
    EXPECT_EQ(fields.tint.a, 0.4f);
}

// Each getter and setter only acts on a property of its own kind; a mismatch reads a zero value
// and leaves the field unchanged.
TEST_F(Components, AnAccessorOfAnotherKindReadsZeroAndWritesNothing) {
    const Handlet<Component> handle = NewGauge();
    Component& gauge = *handle;
    EXPECT_EQ(gauge.GetFloat("lit"), 0.0f);
    gauge.SetFloat("lit", 5.0f);
    EXPECT_TRUE(AsGauge(handle).lit);
    EXPECT_FALSE(gauge.GetBool("level"));
    EXPECT_EQ(gauge.GetInt("mask"), 0); // unsigned and signed are different kinds
    gauge.SetUnsigned("count", 1u);
    EXPECT_EQ(AsGauge(handle).count, -7);
    EXPECT_EQ(gauge.GetString("count"), "");
    EXPECT_EQ(gauge.GetVector("label").x, 0.0f);
    EXPECT_TRUE(gauge.GetPointList("offset").empty());
    gauge.SetVector("outline", 1.0f, 1.0f);
    EXPECT_EQ(AsGauge(handle).outline.size(), 1u);
    EXPECT_EQ(gauge.GetColor("lit").r, absentColor.r);
}

TEST_F(Components, AnUnknownPropertyWarnsAndReadsZero) {
    const Handlet<Component> handle = NewGauge();
    testing::ConsoleCapture capture;
    EXPECT_EQ(handle->GetInt("speed"), 0);
    handle->SetString("speed", "fast");
    EXPECT_NE(capture.console.text.find("\"Gauge\" component has no property \"speed\""),
              std::string::npos);
}

// Three gauges take slots 0, 1 and 2. Slot 2 is released, then slot 0, and the next two gauges
// take 2 and then 0, so the first slot released is the first reused and the pool stays at size 3.
TEST_F(Components, ReleasedSlotsAreReusedInReleaseOrderAndOldHandlesReadGone) {
    std::vector<Entity*> owners;
    std::vector<Handlet<Component>> made;
    for (int i = 0; i < 3; ++i) {
        owners.push_back(&NewEntity());
        made.push_back(owners.back()->AddComponent("Gauge"));
    }
    owners[2]->RemoveComponent("Gauge");
    owners[0]->RemoveComponent("Gauge");
    EXPECT_EQ(Gauge::shutdowns, 2);
    EXPECT_FALSE(made[0]);
    EXPECT_FALSE(made[2]);
    EXPECT_TRUE(made[1]);

    const Handlet<Component> first = NewGauge();
    const Handlet<Component> second = NewGauge();
    EXPECT_EQ(first.Cell(), made[2].Cell());
    EXPECT_EQ(second.Cell(), made[0].Cell());
    EXPECT_EQ(AsGauge(first).poolIndex, 2);
    EXPECT_EQ(AsGauge(second).poolIndex, 0);
    EXPECT_EQ(Gauge::Pool().size(), 3u);
    // The slot's new occupant is not reachable through the removed one's handle.
    EXPECT_FALSE(made[0]);
    EXPECT_FALSE(made[2]);
    EXPECT_TRUE(first->GetBool("lit"));
}

// Releasing an already removed component again must not add its slot to the free list a second
// time, or a and b would share one cell.
TEST_F(Components, ASlotReleasedTwiceIsReusedOnce) {
    Entity& owner = NewEntity();
    Component* gauge = owner.AddComponent("Gauge").Get();
    owner.RemoveComponent("Gauge");
    gauge->Release();
    EXPECT_EQ(Gauge::FreeSlots(), 1u);
    const Handlet<Component> a = NewGauge();
    const Handlet<Component> b = NewGauge();
    EXPECT_NE(a.Cell(), b.Cell());
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}

TEST_F(Components, HandlesKeepReachingTheirComponentsAsThePoolGrows) {
    std::vector<Handlet<Component>> handles;
    // Growing the pool far past its first few slots checks that each handle still reaches its own
    // component and that poolIndex still equals the creation order.
    for (int i = 0; i < 1100; ++i) {
        handles.push_back(NewGauge());
        handles.back()->SetInt("count", i);
    }
    Entity* removedOwner = handles[10]->owner.Get();
    removedOwner->RemoveComponent("Gauge");
    for (int i = 0; i < 1100; ++i) {
        if (i == 10) {
            EXPECT_FALSE(handles[i]);
            continue;
        }
        ASSERT_TRUE(handles[i]) << i;
        EXPECT_EQ(handles[i]->GetInt("count"), i);
        EXPECT_EQ(AsGauge(handles[i]).poolIndex, i);
    }
}

// The gauge created inside the pass is also updated in that same pass, so the pass must pick up
// slots added while it runs.
TEST_F(Components, AComponentMadeDuringAnUpdatePassIsUpdatedInIt) {
    const Handlet<Component> first = NewGauge();
    Handlet<Component> made;
    Gauge::duringUpdate = [&] { made = NewGauge(); };
    Gauge::UpdateAll(0.016f);
    ASSERT_TRUE(made);
    EXPECT_EQ(AsGauge(first).updates, 1);
    EXPECT_EQ(AsGauge(made).updates, 1);
}

TEST_F(Components, PausableTypesStopInAPausedSpace) {
    struct Case {
        bool pausable;
        bool paused;
        int updates;
    };
    // Only the combination of pausable and paused stops the update; each case gives the expected
    // update count.
    const Case cases[] = {{false, false, 1}, {false, true, 1}, {true, false, 1}, {true, true, 0}};
    for (const Case& c : cases) {
        // Each case re-registers with its own flag after the ClearAll that ends the previous case.
        Gauge::Register("Gauge", GaugeProperties(), c.pausable);
        space.paused = c.paused;
        const Handlet<Component> gauge = NewGauge();
        Gauge::UpdateAll(0.016f);
        EXPECT_EQ(AsGauge(gauge).updates, c.updates)
            << "pausable " << c.pausable << ", paused " << c.paused;
        Gauge::ClearAll();
    }
}

TEST_F(Components, RemovedComponentsAreNotUpdated) {
    const Handlet<Component> kept = NewGauge();
    Entity& removedFrom = NewEntity();
    Gauge* removed = static_cast<Gauge*>(removedFrom.AddComponent("Gauge").Get());
    removedFrom.RemoveComponent("Gauge");
    Gauge::UpdateAll(0.016f);
    EXPECT_EQ(AsGauge(kept).updates, 1);
    // The removed gauge's memory is still readable through the raw pointer, and its update count
    // shows the pass skipped it.
    EXPECT_EQ(removed->updates, 0);
}

TEST_F(Components, ClearingThePoolShutsDownTheAliveAndEndsEveryHandle) {
    const Handlet<Component> alive = NewGauge();
    Entity& owner = NewEntity();
    const Handlet<Component> removed = owner.AddComponent("Gauge");
    owner.RemoveComponent("Gauge");
    Gauge::shutdowns = 0;

    // Only the living gauge is shut down: the removed one was shut down at removal, and the
    // counter was reset just before.
    Gauge::ClearAll();
    EXPECT_EQ(Gauge::shutdowns, 1);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(Gauge::Pool().empty());
    EXPECT_EQ(Gauge::FreeSlots(), 0u);

    // Slot 0 serves again, through the same cell, to new handles only.
    const Handlet<Component> next = NewGauge();
    // Slot 0 is handed out again through the same cell, but the old handle alive stays invalid
    // while next is valid.
    EXPECT_EQ(next.Cell(), alive.Cell());
    EXPECT_TRUE(next);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(removed);
    // The entity that held the cleared component still lets it go safely.
    Entity* holder = nullptr;
    for (Entity& entity : space.entities) {
        if (entity.HasComponent("Gauge") && entity.GetComponent("Gauge") == alive)
            holder = &entity;
    }
    ASSERT_NE(holder, nullptr);
    Gauge::shutdowns = 0;
    holder->Destroy();
    // Destroying the entity does not shut the cleared component down a second time, and it leaves
    // the slot's new occupant untouched.
    EXPECT_EQ(Gauge::shutdowns, 0);
    EXPECT_TRUE(next);
}

} // namespace
} // namespace Trel
