#pragma once

#include "core/space.h"
#include "core/system_component.h"
#include "data_folder.h"
#include "recording_console.h"
#include "script_fixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Trel::testing {

// A native type with one property of every kind that files can set.
struct Marker : SystemComponent<Marker> {
    bool lit = false;
    uint32_t mask = 0;
    int32_t count = 0;
    float level = 0.0f;
    std::string label;
    Vector2 offset{3.0f, 4.0f};
    std::vector<Vector2> outline;
    Color tint;

    // "init <entity name> <type>" for every component initialised, in order.
    static inline std::vector<std::string> initialised;

    void Initialize() override { initialised.push_back("init " + owner->name + " " + typeName); }
    void Shutdown() override {}
    void Update(float) override {}

    static void RegisterType() {
        Register("Marker",
                 {{"lit", PropertyInfo(FieldOf<&Marker::lit>(), true)},
                  {"mask", PropertyInfo(FieldOf<&Marker::mask>(), 0xF0u)},
                  {"count", PropertyInfo(FieldOf<&Marker::count>(), -7)},
                  {"level", PropertyInfo(FieldOf<&Marker::level>(), 2.5f)},
                  {"label", PropertyInfo(FieldOf<&Marker::label>(), std::string("registered"))},
                  {"offset", PropertyInfo(FieldOf<&Marker::offset>(), 9.0f, 9.0f)},
                  {"outline", PropertyInfo(FieldOf<&Marker::outline>())},
                  {"tint", PropertyInfo(FieldOf<&Marker::tint>())}},
                 false);
    }
};

// A second native type, so that entities can carry two components.
struct Badge : SystemComponent<Badge> {
    float weight = 0.0f;

    void Initialize() override { Marker::initialised.push_back("init " + owner->name + " Badge"); }
    void Shutdown() override {}
    void Update(float) override {}
};

// A game with the run's script world over a data folder of the test's
// making, with the Marker and Badge types registered and the console
// recorded in whole lines.
struct ContentWorld : ScriptWorld {
    void SetUp() override {
        ScriptWorld::SetUp();
        Marker::initialised.clear();
        Marker::RegisterType();
        Badge::Register("Badge", {{"weight", PropertyInfo(FieldOf<&Badge::weight>(), 1.0f)}},
                        false);
        t.game->exeFolder = data.exeFolder.string();
        t.game->dataFolder = "/Data/";
        capture.console.width = 0;
    }
    void TearDown() override {
        ClearWorld();
        Marker::ClearAll();
        Badge::ClearAll();
        ScriptWorld::TearDown();
    }

    int Printed(const std::string& text) const { return Count(out, text); }

    // Destroys every space, with the script objects its entities keep, and
    // counts entity ids from 0 again, as a run's end does.
    void ClearWorld() {
        for (Space& space : t.game->spaces)
            t.game->QueueSpaceForDestruction(space);
        t.game->DestroyPendingSpaces();
        t.game->linkIds.clear();
        nextEntityId = 0;
    }

    TempDataFolder data;
    ConsoleCapture capture;
    std::string& out = capture.console.text;
};

// A ContentWorld whose tests write levels and archetypes and load them as a
// run's first frame does.
struct LevelFiles : ContentWorld {
    std::string AddLevel(const std::string& name, const std::string& text) {
        return data.AddFile("Levels/" + name + ".level.json", text).string();
    }
    std::string AddArchetype(const std::string& name, const std::string& text) {
        return data.AddFile("Archetypes/" + name + ".archetype.json", text).string();
    }
    // The first frame's content: scripts and archetypes, then the level.
    void Load(const std::string& level) {
        t.game->LoadScriptsAndArchetypes();
        t.game->LoadLevel(level);
    }

    Space& SpaceNamed(const std::string& name) {
        Space* found = t.game->FindSpaceByName(name);
        if (!found)
            throw std::runtime_error("no space " + name);
        return *found;
    }
    std::vector<std::string> SpaceNames() const {
        std::vector<std::string> names;
        for (const Space& space : t.game->spaces)
            names.push_back(space.name);
        return names;
    }
    std::vector<std::string> EntityNames(const std::string& space) {
        std::vector<std::string> names;
        for (const Entity& entity : SpaceNamed(space).entities)
            names.push_back(entity.name);
        return names;
    }
    Entity& EntityNamed(const std::string& name, const std::string& space = "main") {
        const Handlet<Entity> found = SpaceNamed(space).FindEntityByName(name);
        if (!found)
            throw std::runtime_error("no entity " + name);
        return *found;
    }
    static Marker& MarkerOf(const Entity& entity) {
        return static_cast<Marker&>(*entity.GetComponent("Marker"));
    }
};

} // namespace Trel::testing
