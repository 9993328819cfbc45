#include "core/space.h"
#include "event_fixture.h"
#include "graphics/window.h"
#include "input/input.h"
#include "platform/null/null_window.h"
#include "script/event_objects.h"

#include <gtest/gtest.h>
#include <string>

namespace Trel {
namespace {

// Every name the engine reads from or writes to a script object, as a getter
// and a setter that throw on both prototypes: an engine object built with
// assignments, or a read the engine does not check, meets them.
constexpr const char* poison = R"(
    ['x', 'y', 'r', 'g', 'b', 'a', '0', '1', '2', 'name', 'archetype', 'position',
     'owner_id', 'Initialize', 'Create', 'dt', 'translation', 'scale', 'rotation',
     'properties'].forEach(function (key) {
        [Object.prototype, Array.prototype].forEach(function (target) {
            Object.defineProperty(target, key, {
                get: function () { throw new Error('get ' + key); },
                set: function () { throw new Error('set ' + key); },
                configurable: true,
            });
        });
    });
)";

// A main space with the entities hero and crate, two parallax layers and a
// window for the cursor, seen by a script that poisoned both prototypes.
struct PoisonedWorld : testing::EventWorld {
    void SetUp() override {
        EventWorld::SetUp();
        t.game->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
        t.game->window->width = 640;
        t.game->window->height = 480;
        NewEntity("hero").transform.translation = {3.0f, 4.0f};
        NewEntity("crate");
        space->parallaxLayers = {{true, 0.5f, "far"}, {false, 2.0f, "near"}};
        Run("var main = Trel.FindSpaceByName('main');"
            "var hero = Trel.FindEntityByID(0), crate = Trel.FindEntityByID(1);");
        ASSERT_EQ(Run(poison), "undefined");
    }
};

TEST_F(PoisonedWorld, EngineResultsAreOwnDataAndThrowingReadsReachTheScript) {
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"var p = Trel.GetMousePosition();"
         "Object.getOwnPropertyNames(p).join() + typeof p.x + typeof p.y",
         "x,ynumbernumber"},
        {"var layers = main.GetParallaxLayers();"
         "layers.length + layers[1][0] + layers[1][1] + layers[1][2] + layers[0][0]",
         "2near2falsefar"},
        {"var all = main.GetAllEntities(); all.length + ' ' + (all[0] === hero) + (all[1] === "
         "crate)",
         "2 truetrue"},
        {"main.FindEntitiesByName('crate')[0] === crate", "true"},
        {"Trel.CastRay({x: 0, y: 0}, {x: 1, y: 0})[0]", "0"},
        {"hero.transform.translation.x", "3"},
        {"hero.transform.translation = {x: 5, y: 6}; hero.transform.translation.y", "6"},
        {"main.camera.transform.scale.x", "1"},
        {"typeof new Vector().x", "undefined"},
        {"var d = Object.create(null); d.name = 'made'; main.CreateEntity(d).name", "made"},
        // What the engine reads from a script's object it reads through the
        // script's getters, whose exceptions go back to the caller.
        {"hero.transform.translation = {}", "threw: Error: get x"},
        {"main.CreateEntity({name: 'never'})", "threw: Error: get archetype"},
        {"Trel.Connect({}, 'game', 'e', hero, function () {})", "threw: Error: get owner_id"},
        {"Trel.PauseAllExcept()", "threw: Error: get owner_id"},
        {"Trel.GetAllEntities === undefined && main.FindEntitiesByName('never').length", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script), c.result) << c.script;
}

TEST_F(PoisonedWorld, TheUpdateEventReadsItsOwnTime) {
    // The script's own array would meet the poisoned "0" when pushed to.
    Run("var seen; connect('space', 0, 'onLogicUpdate', {owner_id: 0},"
        "                  function (e, event) { seen = event.dt; });");
    DispatchUpdateEvent(*space->events, "onLogicUpdate", 0.5f);
    EXPECT_EQ(Run("seen"), "0.5");
}

} // namespace
} // namespace Trel
