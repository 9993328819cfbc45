/*
 * Checks how a game's world is written as a JSON tree of spaces and entities and read back as a
 * level. WorldValues prints every value a level can set, one line each, so a loaded world can be
 * compared with its reloaded copy. ReloadFromTree writes the tree as a level file, clears the
 * world and loads that file. The fixture adds a Mover script component and a Bat archetype on top
 * of LevelFiles. The tests cover what the tree leaves out, link ids given on first write, numbers
 * that are not finite, and an entity destroyed while it is being written.
 */
#include "content/level_file.h"
#include "core/component.h"
#include "core/space.h"
#include "level_fixture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Trel {
namespace {

using testing::LevelFiles;
using testing::Marker;

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Parses with jsoncpp's default reader settings and throws the reader's errors, so a bad literal
// in a test fails at once.
Json::Value Parse(const std::string& text) {
    Json::Value parsed;
    std::istringstream in(text);
    std::string errors;
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &parsed, &errors))
        throw std::runtime_error(errors);
    return parsed;
}

// Collects each tree's "name" in order, to compare which entities a space's list holds.
std::vector<std::string> NamesOf(const Json::Value& trees) {
    std::vector<std::string> names;
    for (const Json::Value& tree : trees)
        names.push_back(tree["name"].asString());
    return names;
}

// Writes a value as an ostream would, with every digit a float needs.
void Put(std::ostream& out, const std::string& text) {
    out << '"' << text << '"';
}
void Put(std::ostream& out, Vector2 v) {
    out << '(' << v.x << ' ' << v.y << ')';
}
void Put(std::ostream& out, const Color& c) {
    out << '(' << c.r << ' ' << c.g << ' ' << c.b << ' ' << c.a << ')';
}
void Put(std::ostream& out, const std::vector<Vector2>& points) {
    for (const Vector2& point : points)
        Put(out, point);
}
// Any other value, such as a number or bool, goes straight to the stream under the caller's
// precision.
template <class V> void Put(std::ostream& out, const V& scalar) {
    out << scalar;
}

// Everything a level file can give the world, one line per value: what a
// round trip must keep.
std::vector<std::string> WorldValues(Game& game) {
    std::vector<std::string> lines;
    std::ostringstream out;
    // Nine significant digits are enough to tell any two floats apart, so a value that changed in
    // its last bit prints differently.
    out.precision(9);
    // Takes what has been written as one line and empties the stream for the next; the precision
    // set above stays.
    const auto line = [&] {
        lines.push_back(out.str());
        out.str("");
    };
    for (const Space& space : game.spaces) {
        const Camera& camera = space.levelCamera;
        out << space.name << " camera ";
        Put(out, camera.transform.translation);
        out << ' ' << camera.transform.rotation << ' ' << camera.size << " offset "
            << space.parallaxOffset;
        line();
        for (const ParallaxLayer& layer : space.parallaxLayers) {
            out << space.name << " layer " << layer.name << ' ' << layer.factor << ' '
                << layer.flag;
            line();
        }
        for (const Entity& entity : space.entities) {
            // Destroyed entities still in the list are skipped, as the tree leaves them out.
            if (!entity.alive)
                continue;
            const std::string path = space.name + "/" + entity.name;
            out << path << " archetype '" << entity.archetype << "' link " << entity.linkID << ' ';
            Put(out, entity.transform.translation);
            Put(out, entity.transform.scale);
            out << ' ' << entity.transform.rotation;
            line();
            for (const auto& [typeName, handle] : entity.components) {
                // The property table is copied into a map so properties print sorted by name,
                // whatever order the table iterates in.
                const PropertyTable& table = game.FindComponentType(typeName)->properties;
                const std::map<std::string, PropertyInfo> sorted(table.begin(), table.end());
                for (const auto& [name, info] : sorted) {
                    const PropertyData value = handle->GetByKind(name, info.kind);
                    out << path << ' ' << typeName << '.' << name << ' ';
                    // Kinds whose tag has no value print only the label; the others print the
                    // value read for that kind.
                    VisitKind(info.kind, [&](auto tag) {
                        if constexpr (decltype(tag)::hasValue)
                            Put(out, value.Of<decltype(tag)::kind>());
                    });
                    line();
                }
            }
        }
    }
    return lines;
}

struct JsonTrees : LevelFiles {
    void SetUp() override {
        LevelFiles::SetUp();
        // A component defined in script, so script properties take part in writing and reloading
        // too.
        data.AddFile("Components/Mover.js", R"(
            var Mover = {
                properties: {speed: {type: 4, defaultValue: 1}, tag: {type: 5, defaultValue: ''}},
                Create: function() { return {}; }
            };)");
        // The Bat archetype sets a translation and Marker values; the tests expect entities built
        // from it to be written only where they differ.
        AddArchetype("Bat", R"({
            "transform": {"translation": {"x": 1, "y": 1}},
            "components": [
                {"name": "Marker", "properties": {"level": 5, "label": "bat", "offset": {"x": 3, "y": 4},
                                                  "outline": [{"x": 1, "y": 2}],
                                                  "tint": {"r": 0.5, "g": 0.25, "b": 1, "a": 1}}},
                {"name": "Badge"}]})");
    }

    Json::Value Tree() {
        Json::Value tree;
        t.game->Serialize(tree);
        return tree;
    }
    // Writes the game's tree as a level file and loads it into an empty
    // world, as a later run would.
    void ReloadFromTree() {
        // The tree becomes the level's "spaces" array, the form the level files given to AddLevel
        // take.
        Json::Value level(Json::objectValue);
        level["spaces"] = Tree();
        // This writer spells numbers that are not finite out as NaN and
        // Infinity, which no JSON reader takes: the tree must hold none.
        Json::StreamWriterBuilder writer;
        writer["useSpecialFloats"] = true;
        AddLevel("Copy", Json::writeString(writer, level));
        // What the first load left, Marker::initialised included, is cleared so the copy comes
        // only from the written file.
        ClearWorld();
        Marker::initialised.clear();
        t.game->LoadLevel("Copy");
    }
    Json::Value EntityTree(const std::string& name, const std::string& space = "main") {
        Json::Value tree;
        EntityNamed(name, space).Serialize(tree);
        return tree;
    }
};

TEST_F(JsonTrees, ALevelWrittenBackLoadsIntoTheSameWorld) {
    AddLevel("Forest", R"({"spaces": [
        {"name": "background",
         "parallax": {"layers": [["far", 0.25, true], ["near", 0.5, false]], "offset": 3.5},
         "camera": {"translation": {"x": 2, "y": 3}, "rotation": -1, "size": 20},
         "entities": [{"name": "sky", "components": [{"name": "Badge"}]}]},
        {"name": "main", "parallax": {"offset": -2},
         "entities": [
             {"name": "bat", "archetype": "Bat", "linkID": 7},
             {"name": "changed", "archetype": "Bat",
              "components": [{"name": "Mover", "properties": {"tag": "fast"}}]},
             {"name": "plain", "transform": {"rotation": 2, "scale": {"x": 2, "y": 3}},
              "components": [{"name": "Marker"}, {"name": "Mover"}]},
             {"name": "doomed", "linkID": 3}]}]})");
    Load("Forest");
    Entity& changed = EntityNamed("changed");
    // These changes give the tree something to write. changed's Marker level now differs from the
    // archetype's 5. plain's Marker gets values of many kinds, some at edges: an unsigned above
    // the int range, a negative int, quotes to escape and a float that needs an exponent.
    changed.GetComponent("Marker")->SetFloat("level", 6.0f);
    changed.transform.translation = {-4.5f, 0.1f};
    Component& marker = *EntityNamed("plain").GetComponent("Marker");
    marker.SetBool("lit", false);
    marker.SetUnsigned("mask", 4000000000u);
    marker.SetInt("count", -123456);
    marker.SetFloat("level", 0.1f);
    marker.SetString("label", "a \"quoted\" label");
    marker.SetVector("offset", -1.5f, 1e-7f);
    marker.SetPointList("outline", {{0, 0}, {1, 0.3f}});
    marker.SetColor("tint", 0.1f, 0.2f, 0.3f, 0.4f);
    EntityNamed("plain").GetComponent("Mover")->SetFloat("speed", 2.75f);
    EntityNamed("doomed").Destroy();
    // The console capture is emptied so the counts below see only what serialization prints.
    out.clear();

    const Json::Value tree = Tree();
    EXPECT_EQ(Printed("Serializing level..."), 1) << out;
    EXPECT_EQ(Printed("...done."), 1) << out;
    ASSERT_EQ(tree.size(), 2u);
    const Json::Value& main = tree[1];
    EXPECT_EQ(NamesOf(main["entities"]), (std::vector<std::string>{"bat", "changed", "plain"}))
        << "the destroyed entity is left out";
    EXPECT_FALSE(main["entities"][0].isMember("components"))
        << "an archetype's untouched components are left out";
    // Only properties that differ are written: Marker's level against the archetype's 5, and the
    // tag of Mover, which the archetype lacks, against its default. Mover's speed is still at its
    // default, so it is left out.
    EXPECT_EQ(main["entities"][1]["components"],
              Parse(R"([{"name": "Marker", "properties": {"level": 6.0}},
                        {"name": "Mover", "properties": {"tag": "fast"}}])"));
    EXPECT_EQ(tree[0]["entities"][0]["components"], Parse(R"([{"name": "Badge"}])"))
        << "a component at its defaults is written by name only";
    // A space without layers still writes an empty list, and the offset is written as a float.
    EXPECT_EQ(main["parallax"], Parse(R"({"layers": [], "offset": -2.0})"));
    EXPECT_EQ(tree[0]["parallax"]["offset"], 3.5);
    EXPECT_EQ(EntityTree("sky", "background")["linkID"], tree[0]["entities"][0]["linkID"])
        << "a made-up link id is kept";

    // The whole world is printed before and after the reload; any value the tree lost or changed
    // shows as a differing line.
    const std::vector<std::string> before = WorldValues(*t.game);
    ReloadFromTree();
    EXPECT_EQ(WorldValues(*t.game), before);
    EXPECT_EQ(Printed("Critical"), 0) << out;
    // Made-up link ids lead to their entities in the copy too.
    const uint32_t skyLink = EntityNamed("sky", "background").linkID;
    // The id is cast to the signed type FindEntityByLinkID takes.
    EXPECT_EQ(t.game->FindEntityByLinkID(static_cast<int32_t>(skyLink)).Get(),
              &EntityNamed("sky", "background"));
}

TEST_F(JsonTrees, AnEntityWithoutALinkIdKeepsTheOneItsFirstTreeGives) {
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [
        {"name": "linked", "linkID": 40}, {"name": "free"}]}]})");
    // Starting the counter low shows the loader raising it to the largest id in the file, 40.
    highestLinkID = 1;
    Load("Cave");
    EXPECT_EQ(EntityTree("linked")["linkID"], 40u);
    EXPECT_EQ(highestLinkID, 40u);

    // The free entity has no id after loading. Its first tree gives it 41, one past the highest,
    // and later trees, the entity and the lookup all keep that id.
    const Json::Value first = EntityTree("free");
    EXPECT_EQ(first["linkID"], 41u);
    EXPECT_EQ(EntityTree("free"), first);
    EXPECT_EQ(highestLinkID, 41u);
    EXPECT_EQ(EntityNamed("free").linkID, 41u);
    EXPECT_EQ(t.game->FindEntityByLinkID(41).Get(), &EntityNamed("free"));
}

// JSON has no numbers that are not finite; the file must still load, and
// each value comes back as the loader reads what was written.
TEST_F(JsonTrees, NumbersThatAreNotFiniteKeepTheFileValidJson) {
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [
        {"name": "e", "archetype": "Bat", "components": [{"name": "Badge"}]}]}]})");
    // Each case sets values on a freshly loaded entity, reloads it through the tree and checks
    // what the copy holds.
    const struct Case {
        const char* name;
        std::function<void(Entity&)> set;
        std::function<void(Entity&)> check;
    } cases[] = {
        {"infinities come back",
         [](Entity& e) {
             e.GetComponent("Marker")->SetFloat("level", infinity);
             e.GetComponent("Marker")->SetVector("offset", -infinity, 1);
             e.transform.scale = {infinity, -infinity};
         },
         [](Entity& e) {
             EXPECT_EQ(e.GetComponent("Marker")->GetFloat("level"), infinity);
             EXPECT_EQ(e.GetComponent("Marker")->GetVector("offset"), (Vector2{-infinity, 1}));
             EXPECT_EQ(e.transform.scale, (Vector2{infinity, -infinity}));
         }},
        {"a NaN property is not given: the archetype's value stands",
         [](Entity& e) { e.GetComponent("Marker")->SetFloat("level", nan); },
         [](Entity& e) { EXPECT_EQ(e.GetComponent("Marker")->GetFloat("level"), 5.0f); }},
        {"a NaN property without an archetype value: the default stands",
         [](Entity& e) { e.GetComponent("Badge")->SetFloat("weight", nan); },
         [](Entity& e) { EXPECT_EQ(e.GetComponent("Badge")->GetFloat("weight"), 1.0f); }},
        {"NaN inside a value reads as 0",
         [](Entity& e) {
             e.GetComponent("Marker")->SetColor("tint", nan, 1, 1, 1);
             e.transform.translation = {nan, 2};
         },
         [](Entity& e) {
             EXPECT_EQ(e.GetComponent("Marker")->GetColor("tint"), (Color{0, 1, 1, 1}));
             EXPECT_EQ(e.transform.translation, (Vector2{0, 2}));
         }},
        {"a NaN rotation is not given", [](Entity& e) { e.transform.rotation = nan; },
         [](Entity& e) { EXPECT_EQ(e.transform.rotation, 0.0f); }},
    };
    // Scripts and archetypes are loaded once; each case then only clears the world and loads the
    // level.
    t.game->LoadScriptsAndArchetypes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        t.game->LoadLevel("Cave");
        c.set(EntityNamed("e"));
        out.clear();
        ReloadFromTree();
        // No critical message may appear, so the written file must load without complaint.
        EXPECT_EQ(Printed("Critical"), 0) << out;
        c.check(EntityNamed("e"));
    }
}

// A script component's getter runs script, which may destroy the entity, with
// the component being read and those after it, while its tree is written.
TEST_F(JsonTrees, AnEntityItsScriptDestroysWhileItIsWrittenIsLeftOut) {
    // The getter destroys the entity it belongs to, so reading mood during serialization removes
    // the entity in the middle of its own tree.
    data.AddFile("Components/Alarm.js", R"(
        var Alarm = {
            properties: {mood: {type: 5, defaultValue: ''}},
            Create: function(id) {
                return {get mood() { Trel.FindEntityByID(id).Destroy(); return 'sprung'; }};
            }
        };)");
    // Alarm is listed before Marker, so Marker is read after its entity has been destroyed.
    AddLevel("Cave", R"({"spaces": [{"name": "main", "entities": [
        {"name": "before"},
        {"name": "destroyed", "components": [{"name": "Alarm"}, {"name": "Marker"}]},
        {"name": "after"}]}]})");
    Load("Cave");
    const Json::Value tree = Tree();
    // Only the untouched neighbours remain in the space's list.
    EXPECT_EQ(NamesOf(tree[0]["entities"]), (std::vector<std::string>{"before", "after"}));
}

} // namespace
} // namespace Trel
