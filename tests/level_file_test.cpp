/*
 * Drives whole level loads through the LevelFiles fixture and checks both the built world and the
 * console text. Each test writes level, archetype or script files into a temporary data folder and
 * loads them the way a run's first frame does: scripts and archetypes first, then the level. It
 * then reads back spaces, cameras, entities, components and link ids. Broken or ill-typed input is
 * covered case by case, so that a single mistake costs only the value, entity, space or level that
 * holds it, and is reported with its place. Marker::initialised is shared across loads, and it
 * records the order in which components initialise.
 */
#include "content/level_file.h"
#include "core/angle.h"
#include "core/space.h"
#include "graphics/sprite.h"
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace Trel {
namespace {

using testing::Badge;
using testing::LevelFiles;
using testing::Marker;

// EXPECT_FLOAT_EQ compares each axis within a few units in the last place, so results of wrapping
// or parsing need not be bit-exact.
void ExpectVector(Vector2 actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

// A single level with two spaces covers parallax layers, a file camera, a full entity transform,
// component properties, an entity with no components and the level bookkeeping on the game.
TEST_F(LevelFiles, ALevelBuildsItsSpacesLayersCamerasAndEntitiesInFileOrder) {
    AddLevel("Forest", R"({
        // Comments are allowed in content files.
        "spaces": [
            {"name": "background",
             "parallax": {"layers": [["far", 0.25, true], ["near", 0.5, false]], "offset": 3.5},
             "entities": [{"name": "sky", "components": [{"name": "Badge"}]}]},
            {"name": "main",
             "camera": {"translation": {"x": 2, "y": 3}, "rotation": -1, "size": 20},
             "entities": [
                 {"name": "hero",
                  "transform": {"translation": {"x": 4, "y": 5}, "scale": {"x": 2, "y": 3},
                                "rotation": 7},
                  "components": [{"name": "Marker", "properties": {"label": "hi"}},
                                 {"name": "Badge", "properties": {"weight": 4}}]},
                 {"name": "rock"}]}
        ]})");
    // Set beforehand so that the check further down proves the load clears it.
    t.game->levelChange = true;
    Load("Forest");

    EXPECT_EQ(SpaceNames(), (std::vector<std::string>{"background", "main"}));
    EXPECT_EQ(SpaceNamed("main").index, 1);
    const Space& background = SpaceNamed("background");
    ASSERT_EQ(background.parallaxLayers.size(), 2u);
    EXPECT_EQ(background.parallaxLayers[0].name, "far");
    EXPECT_EQ(background.parallaxLayers[0].factor, 0.25f);
    EXPECT_TRUE(background.parallaxLayers[0].flag);
    EXPECT_EQ(background.parallaxLayers[1].name, "near");
    EXPECT_FALSE(background.parallaxLayers[1].flag);
    EXPECT_EQ(background.parallaxOffset, 3.5f);
    // Without a "camera" key, the space keeps the camera it starts with, of size 15, and its level
    // camera matches it.
    EXPECT_EQ(background.camera.size, 15.0f) << "no \"camera\": the space's own";
    EXPECT_EQ(background.levelCamera.size, 15.0f);

    const Space& main = SpaceNamed("main");
    // The file camera is copied to both the live camera and the level camera, so both must agree.
    for (const Camera* camera : {&main.camera, &main.levelCamera}) {
        ExpectVector(camera->transform.translation, 2.0f, 3.0f);
        // A rotation of -1 is wrapped into [0, 2π): -1 + 6.283185 gives about 5.283186.
        EXPECT_FLOAT_EQ(camera->transform.rotation, 5.283186f);
        EXPECT_EQ(camera->size, 20.0f);
    }

    EXPECT_EQ(EntityNames("main"), (std::vector<std::string>{"hero", "rock"}));
    const Entity& hero = EntityNamed("hero");
    ExpectVector(hero.transform.translation, 4.0f, 5.0f);
    ExpectVector(hero.transform.scale, 2.0f, 3.0f);
    // A rotation of 7 wraps the other way: 7 - 6.283185 gives about 0.716814.
    EXPECT_FLOAT_EQ(hero.transform.rotation, 0.716814f);
    EXPECT_EQ(MarkerOf(hero).label, "hi");
    EXPECT_EQ(hero.GetComponent("Badge")->GetFloat("weight"), 4.0f);
    EXPECT_TRUE(EntityNamed("rock").components.empty());
    // Every entity's components are initialised, in type-name order, before
    // the next entity is made.
    EXPECT_EQ(Marker::initialised,
              (std::vector<std::string>{"init sky Badge", "init hero Badge", "init hero Marker"}));
    // After a successful load, the current and next level both hold the loaded name.
    EXPECT_EQ(t.game->currentLevel, "Forest");
    EXPECT_EQ(t.game->nextLevel, "Forest");
    EXPECT_FALSE(t.game->levelChange);
    EXPECT_EQ(Printed("Critical"), 0) << out;
}

// Each entity uses archetype Bat but overrides a different part of the transform; the Marker
// values check all three layers at once.
TEST_F(LevelFiles, TheLevelOverridesTheArchetypeWhichOverridesTheDefault) {
    AddArchetype("Bat", R"({
        "transform": {"translation": {"x": 1, "y": 1}, "rotation": 1, "scale": {"x": 2, "y": 2}},
        "components": [{"name": "Marker", "properties": {"level": 5, "label": "bat"}}]})");
    // Each case gives an entity name, the transform text the level supplies, and the transform
    // expected after merging with the archetype.
    const struct Case {
        const char* name;
        const char* transform;
        Vector2 translation;
        float rotation;
        Vector2 scale;
    } cases[] = {
        {"archetype", "{}", {1, 1}, 1, {2, 2}},
        {"translation", R"({"translation": {"x": 7, "y": 8}})", {7, 8}, 1, {2, 2}},
        {"rotation", R"({"rotation": -1})", {1, 1}, 5.283186f, {2, 2}},
        {"scale", R"({"scale": {"x": 3, "y": 4}})", {1, 1}, 1, {3, 4}},
        {"all",
         R"({"translation": {"x": 0, "y": 0}, "rotation": 0, "scale": {"x": 1, "y": 1}})",
         {0, 0},
         0,
         {1, 1}},
    };
    // Joins the cases into a single entities array, putting a comma before every entry but the
    // first.
    std::string entities;
    for (const Case& c : cases)
        entities += std::string(entities.empty() ? "" : ",") + R"({"name": ")" + c.name +
                    R"(", "archetype": "Bat", "transform": )" + c.transform +
                    R"(, "components": [{"name": "Marker", "properties": {"label": "level"}}]})";
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [)" + entities + "]}]}");
    Load("Cave");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity& entity = EntityNamed(c.name);
        EXPECT_EQ(entity.archetype, "Bat");
        ExpectVector(entity.transform.translation, c.translation.x, c.translation.y);
        // In the "rotation" case, -1 from the level wraps to 5.283186 and replaces the archetype's
        // 1.
        EXPECT_FLOAT_EQ(entity.transform.rotation, c.rotation);
        ExpectVector(entity.transform.scale, c.scale.x, c.scale.y);
        const Marker& marker = MarkerOf(entity);
        EXPECT_EQ(marker.label, "level");
        EXPECT_EQ(marker.level, 5.0f);
        // The count of -7 is the value Marker::RegisterType gives, since neither file sets count.
        EXPECT_EQ(marker.count, -7) << "given by neither: the registered default";
    }
}

// Once a space's file has a "camera" object, every part the object omits is reset, not kept. Sizes
// that are zero, negative or missing are raised to 0.001.
TEST_F(LevelFiles, AFileCameraSetsEveryPartAndKeepsASizeAboveZero) {
    const struct {
        const char* camera;
        Vector2 translation;
        float size;
    } cases[] = {
        {R"({"translation": {"x": 4, "y": -1}})", {4, -1}, 0.001f},
        {R"({"size": 0})", {0, 0}, 0.001f},
        {R"({"size": -3})", {0, 0}, 0.001f},
        {R"({"size": 0.5, "rotation": 0})", {0, 0}, 0.5f},
    };
    std::string spaces;
    // Builds spaces named s0 to s3, one per camera case, so that all cases load in a single level.
    for (size_t i = 0; i < std::size(cases); ++i)
        spaces += std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) +
                  R"(", "camera": )" + cases[i].camera + "}";
    AddLevel("Sky", R"({"spaces": [)" + spaces + "]}");
    Load("Sky");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].camera);
        const Space& space = SpaceNamed("s" + std::to_string(i));
        for (const Camera* camera : {&space.camera, &space.levelCamera}) {
            ExpectVector(camera->transform.translation, cases[i].translation.x,
                         cases[i].translation.y);
            EXPECT_EQ(camera->transform.rotation, 0.0f);
            EXPECT_EQ(camera->size, cases[i].size);
        }
    }
}

// Entity names fall back in order: the "name" key, then the archetype name, then "unnamed_" with
// the entity id.
TEST_F(LevelFiles, AnEntityIsNamedByItsArchetypeOrElseByItsId) {
    AddArchetype("Bat", "{}");
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [
        {"archetype": "Bat"}, {}, {"name": "named", "archetype": "Bat"}, {"archetype": "Lost"}]}]})");
    Load("Cave");
    // The second entity has neither name nor archetype and is entity id 1, hence "unnamed_1".
    // "Lost" keeps its name even though the archetype is missing.
    EXPECT_EQ(EntityNames("main"), (std::vector<std::string>{"Bat", "unnamed_1", "named", "Lost"}));
    // A missing archetype is cleared from the entity, and a warning names the entity id.
    EXPECT_EQ(EntityNamed("Lost").archetype, "");
    EXPECT_EQ(Printed("Archetype \"Lost\" does not exist, but Entity #3 has it set as its "
                      "Archetype."),
              1)
        << out;
}

// Link ids 3, 12, 5, 7 and 7 raise highestLinkID to their maximum. A duplicate maps to the earlier
// entity, and an entity without a link id holds 0.
TEST_F(LevelFiles, LinkIdsLeadToTheirFirstEntityAndRaiseTheHighestSeen) {
    // Starts below every id in the file, so the final value must come from the file.
    highestLinkID = 1;
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [
        {"name": "a", "linkID": 3}, {"name": "b", "linkID": 12}, {"name": "c", "linkID": 5},
        {"name": "first", "linkID": 7}, {"name": "second", "linkID": 7}, {"name": "none"}]}]})");
    AddLevel("Lower", R"({"spaces": [{"name": "main", "entities": [{"linkID": 4}]}]})");
    Load("Cave");
    EXPECT_EQ(highestLinkID, 12u);
    const Entity& first = EntityNamed("first");
    // "first" and "second" both carry 7, and only the first registered keeps the lookup.
    EXPECT_EQ(t.game->FindEntityByLinkID(7).Get(), &first);
    EXPECT_EQ(EntityNamed("second").linkID, 7u);
    EXPECT_EQ(first.linkID, 7u);
    EXPECT_EQ(EntityNamed("none").linkID, 0u);
    EXPECT_EQ(t.game->GetUniqueIDFromLinkID(12), EntityNamed("b").id);
    // Four distinct ids are registered: 3, 12, 5 and 7. The duplicate 7 adds nothing.
    EXPECT_EQ(t.game->linkIds.size(), 4u);

    // Loads a level whose only link id, 4, is below 12; the highest value is never lowered.
    t.game->LoadLevel("Lower"); // a later level never lowers it
    EXPECT_EQ(highestLinkID, 12u);
}

// The Ghost component has no registered type. It is reported, and the Marker listed after it still
// loads and initialises.
TEST_F(LevelFiles, AnUnknownComponentTypeCostsOnlyItsOwnData) {
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [{"name": "a", "components": [
        {"name": "Ghost", "properties": {"level": 1}},
        {"name": "Marker", "properties": {"level": 1}}]}]}]})");
    Load("Cave");
    EXPECT_EQ(Printed(" Critical Entity loading error "), 1) << out;
    EXPECT_EQ(Printed("Entity #0 contains data for the \"Ghost\" component, which does not "
                      "exist."),
              1)
        << out;
    EXPECT_EQ(MarkerOf(EntityNamed("a")).level, 1.0f);
    // Ghost never initialises; only the Marker does.
    EXPECT_EQ(Marker::initialised, (std::vector<std::string>{"init a Marker"}));
}

// The file is named Forest and the request is "forest". Lookup misses on case alone, and a warning
// names the requested level.
TEST_F(LevelFiles, ALevelNoFileProvidesIsNamedInAWarning) {
    AddLevel("Forest", R"({"spaces": [{"name": "main"}]})");
    t.game->currentLevel = "Before";
    t.game->levelChange = true;
    Load("forest");
    EXPECT_EQ(Printed(" Level \"forest\" not found "), 1) << out;
    EXPECT_TRUE(t.game->spaces.empty());
    // A level that is not found leaves currentLevel alone but still records the request as
    // nextLevel and clears levelChange.
    EXPECT_EQ(t.game->currentLevel, "Before");
    EXPECT_EQ(t.game->nextLevel, "forest");
    EXPECT_FALSE(t.game->levelChange);
}

// Forest.level.json is cut short, and a .txt file of the same base name sits beside it. Only the
// .json file is tried, and no fallback to the other file happens.
TEST_F(LevelFiles, OnlyTheFirstFileOfTheLevelsNameIsReadEvenWhenInvalid) {
    data.AddFile("Levels/Forest.level.json", R"({"spaces": [{"name": "main"})");
    data.AddFile("Levels/Forest.level.txt", R"({"spaces": [{"name": "other"}]})");
    Load("Forest");
    EXPECT_EQ(
        Printed("[79] Critical error loading Level \"Forest\" \n[7][4]JSON file was invalid. "), 1)
        << out;
    EXPECT_TRUE(t.game->spaces.empty());
    // In contrast to a missing level, an invalid one still becomes the current level, with no
    // spaces built.
    EXPECT_EQ(t.game->currentLevel, "Forest");
    EXPECT_EQ(Printed("not found"), 0);
}

// Every mistake a file can hold is reported with where it is: the file's
// path and the parser's place for a file that is not JSON, the entity's name
// and space for data an entity cannot take. Each case loads a data folder of
// its own as a start-up and a run's first frame do.
TEST_F(LevelFiles, EachMistakeIsReportedWithItsPlace) {
    // A valid level with a single entity, used by the cases whose broken file is not the level
    // itself, so that the level load still runs.
    const char* const plainLevel = R"({"spaces": [{"name": "main", "entities": [{"name": "a"}]}]})";
    const struct Case {
        const char* what;
        const char* file; // below Data/; "$path" in a line stands for its full path
        const char* text;
        const char* level; // the level's text when the file is not the level
        std::vector<std::string> lines;
    } cases[] = {
        {"a level with one comma too many",
         "Levels/Cave.level.json",
         "{\"spaces\": [\n    {\"name\": \"main\"},\n]}",
         nullptr,
         {"[79] Critical error loading Level \"Cave\" \n[7][4]JSON file was invalid. In \"$path\", "
          "line 3, column 1: Syntax error: value, object or array expected.[7]\n"}},
        {"an archetype with one comma too many",
         "Archetypes/Bat.archetype.json",
         "{\"components\": [],\n}",
         plainLevel,
         {"Skipped Archetypes/Bat.archetype.json",
          "In \"$path\", line 2, column 1: Missing '}' or object member name."}},
        {"a material with one comma too many",
         "Materials/Stone.material.json",
         R"({"density": 1,})",
         plainLevel,
         {"Skipped Materials/Stone.material.json",
          "In \"$path\", line 1, column 15: Missing '}' or object member name."}},
        {"an image sheet cut short",
         "Images/sheet.json",
         R"({"images": [{"name": "a"})",
         plainLevel,
         {"Skipped Images/sheet.json",
          "In \"$path\", line 1, column 26: Missing ',' or ']' in array declaration."}},
        {"an animation with a key and no value",
         "Animations/Run.anim.json",
         R"({"name" "Run"})",
         plainLevel,
         {"Skipped Animations/Run.anim.json",
          "In \"$path\", line 1, column 9: Missing ':' after object member name."}},
        {"a level naming a component type that does not exist",
         "Archetypes/Bat.archetype.json",
         "{}",
         R"({"spaces": [{"name": "main", "entities": [
             {"name": "a"}, {"archetype": "Bat", "components": [{"name": "Ghost"}]}]}]})",
         {"Entity #1 contains data for the \"Ghost\" component, which does not exist. Entity #1 "
          "is \"Bat\" in space \"main\" (archetype \"Bat\"); the data is in its level file."}},
        {"an archetype naming a component type that does not exist",
         "Archetypes/Bat.archetype.json",
         R"({"components": [{"name": "Ghost"}]})",
         R"({"spaces": [{"name": "hud", "entities": [{"name": "bat", "archetype": "Bat"}]}]})",
         {"Archetype file \"$path\" contains nonexistent component \"Ghost\".",
          "Entity #0 contains data for the \"Ghost\" component, which does not exist. Entity #0 "
          "is \"bat\" in space \"hud\"; the data is in archetype \"Bat\"."}},
        {"an entity naming an archetype that does not exist",
         "Levels/Cave.level.json",
         R"({"spaces": [{"name": "main", "entities": [{"name": "bat", "archetype": "Bats"}]}]})",
         nullptr,
         {"Archetype \"Bats\" does not exist, but Entity #0 has it set as its Archetype. Entity #0 "
          "is \"bat\" in space \"main\"."}},
        {"a value of the wrong type for an entity",
         "Archetypes/Bat.archetype.json",
         "{}",
         R"({"spaces": [{"name": "main", "entities": [
             {"name": "bat", "archetype": "Bat", "linkID": -3},
             {"name": "b", "components": [{"name": "Marker", "properties": {"count": "many"}}]}]}]})",
         {"skipped the link id of entity \"bat\" in space \"main\" (archetype \"Bat\"): ",
          "skipped property \"count\" of the \"Marker\" component of entity \"b\" in space "
          "\"main\": "}},
    };
    // Each case gets a fresh temporary folder, and the game's exeFolder is pointed at it, so
    // earlier files cannot leak in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDataFolder folder;
        t.game->exeFolder = folder.exeFolder.string();
        // The full path returned here replaces "$path" in the expected lines.
        const std::string path = folder.AddFile(c.file, c.text).string();
        if (c.level)
            folder.AddFile("Levels/Cave.level.json", c.level);
        // Clearing the captured console makes each Printed count cover only this case.
        out.clear();
        // Runs the start-up loaders for materials, images and animations over their folders. The
        // third tuple value is the extension kind looked for; images pass "" so that sheet.json is
        // read.
        for (const auto& [name, loader, kind] :
             {std::tuple{"Materials", t.game->startUpLoaders.materials, "material"},
              std::tuple{"Images", t.game->startUpLoaders.images, ""},
              std::tuple{"Animations", t.game->startUpLoaders.animations, "anim"}})
            t.game->LoadContentFolder(nullptr, name, loader, kind);
        // Loads scripts and archetypes, then the level, so that broken archetypes and level data
        // are reported in this pass.
        Load("Cave");
        for (std::string line : c.lines) {
            const size_t at = line.find("$path");
            if (at != std::string::npos)
                line.replace(at, 5, path);
            // Each expected line must appear exactly once.
            EXPECT_EQ(Printed(line), 1) << line << "\n" << out;
        }
        // The next case starts from an empty world, as a run does.
        ClearWorld();
        // Archetypes persist on the game between loads, so they are dropped here too; otherwise
        // Bat from one case would satisfy the next.
        t.game->archetypes.clear();
    }
}

// Neither a missing name nor a null name counts as a name. These spaces are dropped along with
// their entities, and this is not a critical error.
TEST_F(LevelFiles, ASpaceWithoutANameIsSkippedWithItsEntities) {
    AddLevel("Cave", R"({"spaces": [
        {"entities": [{"name": "lost"}]}, {"name": null, "entities": [{}]}, {"name": "kept"}]})");
    Load("Cave");
    EXPECT_EQ(SpaceNames(), (std::vector<std::string>{"kept"}));
    // No entity id was handed out, so the entities of skipped spaces were never made.
    EXPECT_EQ(nextEntityId, 0);
    EXPECT_EQ(Printed("Critical"), 0) << out;
}

// Stands for a type whose components cannot be made, as a script type's can
// fail to be.
Handlet<Component> MakeNothing(Entity*) {
    // Returns an empty handle, so the loader gets no component back.
    return {};
}

// Each case breaks a single value and checks the report text. It also checks that only the holding
// part, named in the "skipped" text, is lost while its neighbours load.
TEST_F(LevelFiles, AValueOfTheWrongTypeCostsOnlyWhatHoldsIt) {
    // Broken has a property table but a factory that always fails, so the loader must drop the
    // component along with its values.
    t.game->RegisterComponentType(
        "Broken", ComponentType("Broken", MakeNothing,
                                {{"level", PropertyInfo(PropertyKind::Float, nullptr)}}));
    // Used for the case in which nothing is built, so nothing is left to check.
    const auto none = [](LevelFiles&) {};
    const struct Case {
        const char* spaces;
        const char* skipped;
        std::function<void(LevelFiles&)> check;
    } cases[] = {
        {nullptr, "the whole level", none},
        {R"([{"name": "main", "entities": [{"name": "a"}]}, {"name": "main",
             "entities": [{"name": "b"}]}, {"name": "after"}])",
         "space \"main\" with its entities",
         [](LevelFiles& f) {
             // The second space named "main" is a duplicate and is skipped, together with entity
             // "b"; "after" still loads.
             EXPECT_EQ(f.SpaceNames(), (std::vector<std::string>{"main", "after"}));
             EXPECT_EQ(f.EntityNames("main"), (std::vector<std::string>{"a"}));
         }},
        {R"([{"name": {"text": "main"}}, {"name": "after"}])",
         "the space at index 0 of the level with its entities",
         [](LevelFiles& f) { EXPECT_EQ(f.SpaceNames(), (std::vector<std::string>{"after"})); }},
        {R"([5, {"name": "after"}])", "the space at index 0 of the level with its entities",
         [](LevelFiles& f) { EXPECT_EQ(f.SpaceNames(), (std::vector<std::string>{"after"})); }},
        {R"([{"name": "main", "parallax": {"layers": [5, ["near", 0.5, true]], "offset": 2}}])",
         "the parallax layer at index 0 of space \"main\"",
         [](LevelFiles& f) {
             // The non-array layer at index 0 is skipped, and the following layer and the offset
             // still apply.
             const Space& main = f.SpaceNamed("main");
             ASSERT_EQ(main.parallaxLayers.size(), 1u);
             EXPECT_EQ(main.parallaxLayers[0].name, "near");
             EXPECT_EQ(main.parallaxOffset, 2.0f);
         }},
        {R"([{"name": "main", "camera": {"translation": {"x": 1, "y": 1}, "size": "big"}}])",
         "the camera size of space \"main\"",
         [](LevelFiles& f) {
             const Space& main = f.SpaceNamed("main");
             ExpectVector(main.camera.transform.translation, 1.0f, 1.0f);
             // The ill-typed size leaves the default of 15 in place, unlike a missing size. The
             // translation in the same object still reaches both cameras.
             EXPECT_EQ(main.camera.size, 15.0f);
             EXPECT_EQ(main.levelCamera.transform.translation.x, 1.0f);
         }},
        {R"([{"name": "main", "entities": [{"name": {"a": 1}}, {"name": "after"}]}])",
         "the entity at index 0 of space \"main\"",
         [](LevelFiles& f) {
             EXPECT_EQ(f.EntityNames("main"), (std::vector<std::string>{"after"}));
         }},
        {R"([{"name": "main", "entities": [{"name": "a", "linkID": -3}]}])",
         "the link id of entity \"a\" in space \"main\"",
         [](LevelFiles& f) {
             // A negative link id is skipped, so the entity holds 0 and nothing is registered.
             EXPECT_EQ(f.EntityNamed("a").linkID, 0u);
             EXPECT_TRUE(f.t.game->linkIds.empty());
         }},
        {R"([{"name": "main", "entities": [{"name": "a",
             "transform": {"rotation": "up", "translation": {"x": 1, "y": 2}}}]}])",
         "the rotation of entity \"a\" in space \"main\"",
         [](LevelFiles& f) {
             const Entity& a = f.EntityNamed("a");
             ExpectVector(a.transform.translation, 1.0f, 2.0f);
             // The rotation string is skipped, and the translation given after it still applies.
             EXPECT_EQ(a.transform.rotation, 0.0f);
         }},
        {R"([{"name": "main", "entities": [{"name": "a", "components": [
             {"name": "Marker", "properties": {"level": "high", "count": 4}}]}]}])",
         "property \"level\" of the \"Marker\" component of entity \"a\" in space \"main\"",
         [](LevelFiles& f) {
             const Marker& marker = MarkerOf(f.EntityNamed("a"));
             // The bad "level" falls back to the registered 2.5, and "count" from the same object
             // still applies.
             EXPECT_EQ(marker.level, 2.5f);
             EXPECT_EQ(marker.count, 4);
         }},
        {R"([{"name": "main", "entities": [{"name": "a", "components": [
             "Marker", {"name": "Badge"}]}]}])",
         "the component at index 0 of entity \"a\" in space \"main\"",
         [](LevelFiles& f) {
             // A bare string in place of a component object is skipped, and only Badge is made.
             EXPECT_EQ(f.EntityNamed("a").components.size(), 1u);
             EXPECT_EQ(Marker::initialised, (std::vector<std::string>{"init a Badge"}));
         }},
        {R"([{"name": "main", "entities": [{"name": "a", "components": [
             {"name": "Broken", "properties": {"level": 1}}, {"name": "Badge"}]}]}])",
         "the \"Broken\" component of entity \"a\" in space \"main\" with its values",
         [](LevelFiles& f) {
             // The Broken component, with its values, is gone. Badge, listed after it, is still
             // made and initialised.
             EXPECT_EQ(f.EntityNamed("a").components.size(), 1u);
             EXPECT_EQ(Marker::initialised, (std::vector<std::string>{"init a Badge"}));
         }},
    };
    // Called once for all cases, so each iteration below only loads its level.
    t.game->LoadScriptsAndArchetypes();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.skipped);
        const std::string name = "Case" + std::to_string(i);
        const std::string path =
            AddLevel(name, c.spaces ? std::string(R"({"spaces": )") + c.spaces + "}" : "[1]");
        out.clear();
        // Cleared per case so that the init order checked in each case is its own.
        Marker::initialised.clear();
        t.game->LoadLevel(name);
        // Every case counts as a critical level error, even when only a single value was lost.
        EXPECT_EQ(Printed("[79] Critical error loading Level \"" + name + "\" \n"), 1) << out;
        // The report names the level file's path and exactly what was skipped.
        EXPECT_EQ(Printed("In \"" + path + "\", skipped " + c.skipped + ": "), 1) << out;
        c.check(*this);
        // The next case starts from an empty world, as a run does.
        ClearWorld();
    }
}

// For a native type with many properties, a level merges per property: depth comes from the level,
// brightness from the archetype and visible from the registered default.
TEST_F(LevelFiles, ASpritePropertyGivenByTheLevelOverridesTheArchetypes) {
    // Sprite is not registered by the fixture, so it is registered here and cleared at the end.
    Sprite::RegisterType();
    AddArchetype("Bat", R"({"components": [
        {"name": "Sprite", "properties": {"depth": 2, "brightness": 0.5}}]})");
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [
        {"name": "bat", "archetype": "Bat",
         "components": [{"name": "Sprite", "properties": {"depth": 5}}]}]}]})");
    Load("Cave");
    Component& sprite = *EntityNamed("bat").GetComponent("Sprite");
    EXPECT_EQ(sprite.GetFloat("depth"), 5.0f);
    EXPECT_EQ(sprite.GetFloat("brightness"), 0.5f);
    EXPECT_TRUE(sprite.GetBool("visible")) << "given by neither: the registered default";
    Sprite::ClearAll();
}

// The script's Initialize records its property values, proving that level and archetype values are
// set before it runs.
TEST_F(LevelFiles, AScriptComponentHasItsValuesBeforeItInitialises) {
    data.AddFile("Components/Mover.js", R"(
        var seen = [];
        var Mover = {
            properties: {speed: {type: 4, defaultValue: 1}, label: {type: 5, defaultValue: 'plain'},
                         count: {type: 3, defaultValue: 2}},
            Create: function() {
                return {Initialize: function() {
                    seen.push([this.speed, this.label, this.count].join(' '));
                }};
            }
        };)");
    // The archetype sets speed and label. The level then overrides only label for "runner".
    AddArchetype("Runner", R"({"components": [
        {"name": "Mover", "properties": {"speed": 5, "label": "archetype"}}]})");
    AddLevel("Track", R"({"spaces": [{"name": "main", "entities": [
        {"name": "runner", "archetype": "Runner",
         "components": [{"name": "Mover", "properties": {"label": "level"}}]},
        {"name": "plain", "components": [{"name": "Mover"}]}]}]})");
    Load("Track");
    // "runner" gets speed 5 from the archetype, label from the level and count at its default of
    // 2. "plain" gets all three defaults.
    EXPECT_EQ(Run("seen.join(' | ')"), "5 level 2 | 1 plain 2");
    EXPECT_EQ(Printed("Critical"), 0) << out;
}

// A script property of type 6 cannot hold a vector. Each file that supplies one gets its own
// warning, naming that file's path.
TEST_F(LevelFiles, AVectorValueForAScriptComponentIsWarnedAboutInTheFileThatGivesIt) {
    data.AddFile("Components/Aimer.js", R"(
        var seen = [];
        var Aimer = {
            properties: {aim: {type: 6}, speed: {type: 4, defaultValue: 1}},
            Create: function() {
                return {Initialize: function() { seen.push(typeof this.aim + ' ' + this.speed); }};
            }
        };)");
    const std::string archetype = AddArchetype("Turret", R"({"components": [
        {"name": "Aimer", "properties": {"aim": {"x": 1, "y": 2}, "speed": 3}}]})");
    const std::string level = AddLevel("Fort", R"({"spaces": [{"name": "main", "entities": [
        {"name": "gun", "archetype": "Turret"},
        {"name": "post", "components": [{"name": "Aimer", "properties": {"aim": {"x": 5}}}]},
        {"name": "quiet", "components": [{"name": "Aimer", "properties": {"speed": 2}}]}]}]})");
    Load("Fort");
    // The number next to it is kept; the vector is not.
    EXPECT_EQ(Run("seen.join()"), "undefined 3,undefined 1,undefined 2");
    const std::string why = "\": a script component keeps no value of a vector property (type 6)";
    for (const std::string& path : {archetype, level}) {
        EXPECT_EQ(Printed("In \"" + path + why), 1) << out;
    }
    EXPECT_EQ(Printed("Skipped the value of property \"aim\" of component \"Aimer\""), 1) << out;
    // Two skip lines are printed, one per file that gave a value, and exactly one of them names
    // the component Aimer.
    EXPECT_EQ(Printed("Skipped the value of property \"aim\" of "), 2) << out;
    EXPECT_EQ(Printed("Critical"), 0) << out;
}

// Script components that destroy their entity while the level builds it: in
// the archetype's "Create", in a setter of the file's values and in
// "Initialize". What the file still gives for a destroyed entity is left
// unread, and the entities after it are built as usual.
TEST_F(LevelFiles, AnEntityItsScriptDestroysWhileBuildingTakesNoMoreOfTheFile) {
    data.AddFile("Components/Doom.js", R"(
        var Doom = {
            properties: {when: {type: 5, defaultValue: ''}},
            Create: function(id) {
                var doomed = function () { Trel.FindEntityByID(id).Destroy(); };
                if (Trel.FindEntityByID(id).name === 'created') doomed();
                return {
                    set when(v) { if (v === 'set') doomed(); },
                    Initialize: function (e) { if (e.name === 'initialized') e.Destroy(); }
                };
            }
        };)");
    // Every entity from this archetype gets a Doom component, and so runs the name checks in
    // Create and Initialize.
    AddArchetype("Doomed", R"({"components": [{"name": "Doom"}]})");
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [
        {"name": "created", "archetype": "Doomed", "transform": {"translation": {"x": 1}},
         "linkID": 8, "components": [{"name": "Marker"}, {"name": "Ghost"}]},
        {"name": "set", "components": [{"name": "Doom", "properties": {"when": "set"}},
                                       {"name": "Marker"}, {"name": "Ghost"}]},
        {"name": "initialized", "archetype": "Doomed", "components": [{"name": "Marker"}]},
        {"name": "after", "archetype": "Doomed", "linkID": 9, "components": [{"name": "Marker"}]}
    ]}]})");
    Load("Cave");
    std::vector<std::string> alive;
    for (const Entity& entity : SpaceNamed("main").entities) {
        if (entity.alive)
            alive.push_back(entity.name);
    }
    EXPECT_EQ(alive, std::vector<std::string>{"after"});
    // "created" is destroyed before its link id is read, so 8 is never registered.
    EXPECT_EQ(t.game->linkIds.count(8), 0u);
    EXPECT_EQ(t.game->FindEntityByLinkID(9).Get(), &EntityNamed("after"));
    // Neither a skipped component nor the unknown "Ghost" is reported for
    // the destroyed entities.
    EXPECT_EQ(Printed("Critical"), 0) << out;
    // Doom sorts before Marker, so on "initialized" Doom initialises first and destroys the entity
    // before its Marker can.
    EXPECT_EQ(Marker::initialised, (std::vector<std::string>{"init after Marker"}));
}

// Runs a full release game over a fresh data folder. It checks that the first frame builds the
// SplashScreens level, with the Logo archetype's scale and the file camera in effect.
TEST(LevelRuns, TheFirstRunBuildsTheSplashScreensLevel) {
    testing::TempDataFolder data;
    data.AddFile("Archetypes/Logo.archetype.json", R"({"transform": {"scale": {"x": 4, "y": 2}}})");
    data.AddFile("Levels/SplashScreens.level.json", R"({"spaces": [{"name": "splash",
        "camera": {"size": 10}, "entities": [{"archetype": "Logo", "linkID": 1}]}]})");
    // Built without the fixture, so the run loads its content itself rather than through Load.
    testing::TestGame t(/*release=*/true, data.exeFolder.string());
    std::vector<std::string> seen;
    // After the first frame the callback asks to quit and inspects what that frame built and drew.
    t.graphics->afterFrame = [&](int) {
        t.game->Quit();
        const Space* splash = t.game->FindSpaceByName("splash");
        ASSERT_NE(splash, nullptr);
        for (const Entity& entity : splash->entities)
            seen.push_back(entity.name + " " + std::to_string(entity.transform.scale.x));
        // The splash camera's size of 10 gives a view scale of 5 on each axis.
        ExpectVector(t.graphics->lastCameraViews.at(0).scale, 5.0f, 5.0f);
    };
    ::testing::internal::CaptureStdout();
    // stdout is captured only to keep the run's printing out of the test output.
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    // The entity has no name key, so it takes the archetype name, and its x scale of 4 comes from
    // the archetype.
    EXPECT_EQ(seen, (std::vector<std::string>{"Logo 4.000000"}));
}

} // namespace
} // namespace Trel
