/*
 * Exercises entities, their components, transforms and archetypes in a fresh TestGame that has one
 * space named "main". The Journaled component types append "init" and "shutdown" entries to the
 * shared journal, so a test can check call order by comparing that vector. Before each test the
 * fixture registers Alpha and Beta with property defaults, and after each test it clears Alpha,
 * Beta and Spawner. Archetypes extends the fixture with two archetypes, "Guard" and "Tall", and
 * captures console output so loading errors can be matched.
 */
#include "core/component.h"
#include "core/entity.h"
#include "core/space.h"
#include "core/system_component.h"
#include "core/transform_slots.h"
#include "game_fixture.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Trel {
namespace {

// What the parts below did, in order: "init Alpha", "shutdown Beta", ...
std::vector<std::string> journal;

// The component base shared by the test types. It logs each Initialize and Shutdown under the
// registered type name. When destroysOwner is set, Initialize also destroys the owning entity,
// which lets a test destroy an entity from inside its own initialisation walk.
template <class T> struct Journaled : SystemComponent<T> {
    void Initialize() override {
        journal.push_back("init " + this->typeName);
        if (destroysOwner)
            this->owner->Destroy();
    }
    void Shutdown() override { journal.push_back("shutdown " + this->typeName); }
    void Update(float) override {}

    bool destroysOwner = false;
};

struct Alpha : Journaled<Alpha> {
    float power = 0.0f;
    std::string tag;
    Vector2 aim{1.0f, 1.0f};
};
struct Beta : Journaled<Beta> {
    int32_t level = 0;
};

// Makes an entity in its owner's space when it shuts down.
struct Spawner : Journaled<Spawner> {
    // Overrides Journaled's Shutdown, so Spawner never writes to the journal. If the owner handle
    // is already empty at shutdown, no entity is made.
    void Shutdown() override {
        if (const Entity* entity = owner.Get())
            made = entity->space->CreateEntity("late");
    }
    // Static and shared by every Spawner instance, so the handle outlives the component that
    // filled it and a test can read it after teardown.
    static inline Handlet<Entity> made;
};

struct Entities : ::testing::Test {
    void SetUp() override {
        journal.clear();
        // The registered defaults (power 1, tag "plain", aim 0,0) differ from the member
        // initialisers. The Archetypes tests read back "plain" for a property the archetype leaves
        // unset.
        Alpha::Register("Alpha",
                        {{"power", PropertyInfo(FieldOf<&Alpha::power>(), 1.0f)},
                         {"tag", PropertyInfo(FieldOf<&Alpha::tag>(), std::string("plain"))},
                         {"aim", PropertyInfo(FieldOf<&Alpha::aim>(), 0.0f, 0.0f)}},
                        false);
        // The default level of 3 is what an archetype with an empty Beta entry is expected to
        // produce.
        Beta::Register("Beta", {{"level", PropertyInfo(FieldOf<&Beta::level>(), 3)}}, true);
    }
    void TearDown() override {
        // Spawner is cleared here too, although only one test registers it.
        Alpha::ClearAll();
        Beta::ClearAll();
        Spawner::ClearAll();
    }

    Entity& NewEntity(const std::string& name = "thing") {
        return *space().CreateEntity(name).Get();
    }
    // Looked up by name on each call because some tests shut the game down and create a new
    // "main". The mainSpace reference is bound once, at construction, and would then refer to the
    // old space.
    Space& space() { return *game.FindSpaceByName("main"); }

    // Declaration order matters here: game reads test.game, and mainSpace calls CreateSpace on
    // game. Reordering these three members would use them before they are initialised.
    testing::TestGame test;
    Game& game = *test.game;
    Space& mainSpace = game.CreateSpace("main");
};

TEST_F(Entities, IdsCountFromZeroInEveryRun) {
    NewEntity();
    const Handlet<Entity> second = space().CreateEntity("second");
    // entitiesById maps an entity's id to its handle.
    EXPECT_EQ(game.entitiesById.at(second->id), second);
    game.Shutdown();
    // Shutdown empties every entity handle and the id map.
    EXPECT_FALSE(second);
    EXPECT_TRUE(game.entitiesById.empty());

    Space& next = game.CreateSpace("main");
    // After a shutdown, ids restart at 0 in the new space.
    EXPECT_EQ(next.CreateEntity("first")->id, 0);
    EXPECT_EQ(next.CreateEntity("again")->id, 1);
}

TEST_F(Entities, ComponentsInitialiseAndShutDownInTypeNameOrder) {
    Entity& entity = NewEntity();
    // Beta is added before Alpha, yet the journal shows both initialisation and shutdown in
    // type-name order.
    entity.AddComponent("Beta");
    entity.AddComponent("Alpha");
    entity.InitializeComponents();
    entity.Destroy();
    EXPECT_EQ(journal, (std::vector<std::string>{"init Alpha", "init Beta", "shutdown Alpha",
                                                 "shutdown Beta"}));
}

// Alpha initialises first by name and destroys the entity, so Beta's init never appears. Both
// components still shut down, and Beta's handle ends up empty.
TEST_F(Entities, AnEntityDestroyedByItsOwnInitialisationStopsTheWalk) {
    Entity& entity = NewEntity();
    const Handlet<Component> alpha = entity.AddComponent("Alpha");
    const Handlet<Component> beta = entity.AddComponent("Beta");
    static_cast<Alpha&>(*alpha).destroysOwner = true;
    entity.InitializeComponents();
    EXPECT_EQ(journal, (std::vector<std::string>{"init Alpha", "shutdown Alpha", "shutdown Beta"}));
    EXPECT_FALSE(entity.alive);
    EXPECT_FALSE(beta);
}

TEST_F(Entities, DestroyEndsEveryHandleOnceAndForAll) {
    Entity& entity = NewEntity();
    const Handlet<Entity> handle = entity.cell;
    const Handlet<Component> alpha = entity.AddComponent("Alpha");
    entity.Destroy();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(alpha);
    EXPECT_TRUE(entity.components.empty());
    EXPECT_FALSE(entity.GetComponent("Alpha"));
    EXPECT_EQ(game.entitiesById.count(entity.id), 0u);
    // The destroyed Alpha leaves one free slot in its type's pool.
    EXPECT_EQ(Alpha::FreeSlots(), 1u);

    // A second Destroy adds no journal entry and frees no further slot.
    entity.Destroy();
    EXPECT_EQ(journal, (std::vector<std::string>{"shutdown Alpha"}));
    EXPECT_EQ(Alpha::FreeSlots(), 1u);

    // A later entity may take over the cell; the old handle stays gone.
    const Handlet<Entity> later = space().CreateEntity("later");
    // The new entity reuses the freed cell, yet the old handle still reads empty, and no second
    // cell is created.
    EXPECT_EQ(later.Cell(), handle.Cell());
    EXPECT_FALSE(handle);
    EXPECT_EQ(later->name, "later");
    EXPECT_EQ(game.entityCells.CellCount(), 1u);
}

// Transforms live apart from their entities: a reclaimed entity's slot is
// the next entity's, as a fresh transform.
TEST_F(Entities, AReclaimedEntitysTransformServesTheNextOne) {
    // Slots that earlier games gave back are taken first.
    const size_t before = TransformSlots::Made();
    // Creates entities until a new transform slot has to be made. Recycled slots left by earlier
    // tests are used up first, so the slot tracked below belongs to this test.
    while (TransformSlots::Made() == before)
        NewEntity();
    Entity& first = NewEntity();
    first.transform.translation = {3.0f, 4.0f};
    first.transform.hasPrevious = true;
    Transform* const slot = &first.transform;
    first.Destroy();
    // Reclaim is needed before the next entity can receive the freed transform slot.
    mainSpace.entities.Reclaim();
    const size_t made = TransformSlots::Made();
    for (int round = 0; round < 3; ++round) {
        Entity& next = NewEntity();
        // Each round gets the same slot back, with translation and hasPrevious reset even though
        // the previous user changed them.
        EXPECT_EQ(&next.transform, slot) << round;
        EXPECT_EQ(next.transform.translation.x, 0.0f) << round;
        EXPECT_FALSE(next.transform.hasPrevious) << round;
        next.transform.translation.x = 1.0f;
        next.Destroy();
        mainSpace.entities.Reclaim();
    }
    // Three create/destroy rounds make no new slots.
    EXPECT_EQ(TransformSlots::Made(), made);
}

TEST_F(Entities, ASpaceGoingAwayTakesTheEntitiesMadeWhileItGoes) {
    Spawner::Register("Spawner", {}, false);
    NewEntity().AddComponent("Spawner");
    game.QueueSpaceForDestruction(mainSpace);
    game.DestroyPendingSpaces();
    // Spawner creates "late" while the space is being destroyed, and that entity goes away with
    // the space: its handle is empty and no ids remain.
    EXPECT_FALSE(Spawner::made);
    EXPECT_TRUE(game.entitiesById.empty());
}

TEST_F(Entities, AddingATypeTheEntityHasKeepsItsComponent) {
    Entity& entity = NewEntity();
    const Handlet<Component> first = entity.AddComponent("Alpha");
    // Adding a type the entity already has returns the existing handle and leaves a single
    // instance in the pool.
    EXPECT_EQ(entity.AddComponent("Alpha"), first);
    EXPECT_EQ(Alpha::Pool().size(), 1u);
}

struct Archetypes : Entities {
    void SetUp() override {
        Entities::SetUp();
        Archetype guard;
        guard.name = "Guard";
        guard.hasTranslation = guard.hasRotation = guard.hasScale = true;
        guard.transform.translation = {4.0f, 5.0f};
        guard.transform.rotation = -1.0f;
        guard.transform.scale = {2.0f, 3.0f};
        PropertyValue power{"power", PropertyKind::Float};
        power.scalar.asFloat = 9.5f;
        PropertyValue aim{"aim", PropertyKind::Vector};
        aim.vector = {7.0f, 8.0f};
        guard.components["Alpha"] = {{"power", power}, {"aim", aim}};
        // "Wings" is never registered, which triggers the unknown-component error. Beta's empty
        // entry yields a Beta with its registered defaults.
        guard.components["Wings"] = {};
        guard.components["Beta"] = {};
        game.archetypes["Guard"] = guard;

        Archetype tall;
        tall.name = "Tall";
        tall.hasScale = true;
        tall.transform.scale = {1.0f, 4.0f};
        // Translation is set, but hasTranslation stays false, so applying "Tall" is expected to
        // leave the entity's translation alone.
        tall.transform.translation = {100.0f, 100.0f};
        game.archetypes["Tall"] = tall;
        capture.console.width = 0; // whole lines, for matching
    }

    bool Printed(const std::string& text) const {
        return capture.console.text.find(text) != std::string::npos;
    }

    testing::ConsoleCapture capture;
};

TEST_F(Archetypes, AnUnknownComponentIsReportedAndTheOthersStillApply) {
    Entity& entity = NewEntity();
    entity.ApplyArchetype("Guard");
    EXPECT_TRUE(Printed("Critical Entity loading error"));
    EXPECT_TRUE(Printed("Entity #" + std::to_string(entity.id) +
                        " contains data for the \"Wings\" component, which does not exist."));
    EXPECT_EQ(entity.archetype, "Guard");
    // Only Alpha and Beta are attached; the unknown Wings entry is skipped.
    EXPECT_EQ(entity.components.size(), 2u);
    const Handlet<Component> alpha = entity.GetComponent("Alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->GetFloat("power"), 9.5f);
    EXPECT_EQ(alpha->GetVector("aim").y, 8.0f);
    EXPECT_EQ(alpha->GetString("tag"), "plain"); // not in the archetype: the default
    EXPECT_EQ(entity.GetComponent("Beta")->GetInt("level"), 3);
    EXPECT_EQ(entity.transform.translation.x, 4.0f);
    // The archetype's rotation of -1 reads back as -1 + 2π ≈ 5.283186.
    EXPECT_FLOAT_EQ(entity.transform.rotation, 5.283186f);
    EXPECT_EQ(entity.transform.scale.y, 3.0f);
    EXPECT_TRUE(journal.empty()) << "applying an archetype initialises nothing";
}

TEST_F(Archetypes, OnlyThePartsTheArchetypeSetsAreApplied) {
    Entity& entity = NewEntity();
    entity.transform.translation = {-1.0f, -2.0f};
    entity.transform.rotation = 0.5f;
    entity.ApplyArchetype("Tall");
    EXPECT_EQ(entity.transform.translation.x, -1.0f);
    EXPECT_EQ(entity.transform.translation.y, -2.0f);
    EXPECT_EQ(entity.transform.rotation, 0.5f);
    EXPECT_EQ(entity.transform.scale.y, 4.0f);
    // Scale becomes 4 while previousScale keeps 1, so applying the archetype leaves the previous
    // scale unchanged.
    EXPECT_EQ(entity.transform.previousScale.y, 1.0f);
}

TEST_F(Archetypes, AMissingArchetypeIsReportedAndChangesNothing) {
    Entity& entity = NewEntity();
    entity.ApplyArchetype("Ghost");
    EXPECT_TRUE(Printed("Critical error loading archetype"));
    EXPECT_TRUE(Printed("Archetype \"Ghost\" does not exist, but Entity #" +
                        std::to_string(entity.id) + " has it set as its Archetype."));
    // The missing archetype is not recorded on the entity, and no components are added.
    EXPECT_EQ(entity.archetype, "");
    EXPECT_TRUE(entity.components.empty());
}

} // namespace
} // namespace Trel
