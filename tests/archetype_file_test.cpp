/*
 * Checks how archetype files under Archetypes/ are read into the game's archetype table. Each test
 * writes files through the ContentWorld fixture's data folder and calls Load once to read them
 * all. It then looks each result up by file name and inspects the transform flags and the values
 * of each component's properties. Error handling is checked by counting lines in the captured
 * output with Printed, so each test asserts both what was stored and how many reports the loader
 * made.
 */
#include "core/archetype.h"
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Trel {
namespace {

using testing::ContentWorld;

// Helpers over ContentWorld. Add must come before Load, since each test reads only the files
// written before its single Load call.
struct ArchetypeFiles : ContentWorld {
    std::string Add(const std::string& name, const std::string& text) {
        // Returns the full path of the written file, which the error lines quote. The archetype's
        // key is the name given here, the part before .archetype.json.
        return data.AddFile("Archetypes/" + name + ".archetype.json", text).string();
    }
    void Load() { t.game->LoadScriptsAndArchetypes(); }
    const Archetype* Find(const std::string& name) const {
        const auto& archetypes = t.game->archetypes;
        const auto found = archetypes.find(name);
        // Null when no archetype of that name was loaded, as for a file skipped as unreadable.
        return found == archetypes.end() ? nullptr : &found->second;
    }
    const PropertyValue* Value(const Archetype& archetype, const std::string& component,
                               const std::string& property) const {
        // Null both when the component is absent and when it lacks the property, so Value cannot
        // tell the two apart. Tests that need to tell them apart use components.at or count.
        const auto values = archetype.components.find(component);
        if (values == archetype.components.end())
            return nullptr;
        const auto found = values->second.find(property);
        return found == values->second.end() ? nullptr : &found->second;
    }
};

TEST_F(ArchetypeFiles, ValuesAreReadByTheKindTheirPropertyIsRegisteredWith) {
    Add("Enemy", R"({
        "name": "Grunt",
        "transform": {"translation": {"x": 1.5, "y": -2}, "scale": {"x": 2}},
        "components": [
            {"name": "Marker", "properties": {
                "lit": 0, "mask": 3.9, "count": -2.7, "level": true, "label": 12,
                "offset": {"x": 5, "y": 6}, "outline": [{"x": 1, "y": 2}, {"y": 3}],
                "tint": {"r": 1, "g": 0.5, "b": 0},
                "notAProperty": 4, "weight": 8}},
            {"name": "Badge", "properties": {"weight": null}}
        ]})");
    Load();
    const Archetype* enemy = Find("Enemy");
    ASSERT_NE(enemy, nullptr);
    // The key and name come from the file name, while jsonName holds the file's "name" member,
    // here Grunt.
    EXPECT_EQ(enemy->name, "Enemy");
    EXPECT_EQ(enemy->jsonName, "Grunt");
    EXPECT_TRUE(enemy->hasTranslation);
    EXPECT_TRUE(enemy->hasScale);
    // Each has-flag marks only the transform members that were written. Rotation was not written,
    // so it stays false.
    EXPECT_FALSE(enemy->hasRotation);
    EXPECT_EQ(enemy->transform.translation.x, 1.5f);
    EXPECT_EQ(enemy->transform.translation.y, -2.0f);
    EXPECT_EQ(enemy->transform.scale.x, 2.0f);
    EXPECT_EQ(enemy->transform.scale.y, 0.0f); // an absent number reads as 0

    const auto& marker = enemy->components.at("Marker");
    // Ten members are written. The eight read below all exist, so the two dropped are notAProperty
    // and weight, which Marker does not register.
    EXPECT_EQ(marker.size(), 8u) << "members naming no Marker property are ignored";
    // Each value is converted to its property's registered kind, not its JSON type: 0 becomes Bool
    // false, 3.9 an unsigned 3, -2.7 an int -2 truncated toward zero, true a float 1.0, and the
    // number 12 the text "12".
    EXPECT_EQ(marker.at("lit").kind, PropertyKind::Bool);
    EXPECT_FALSE(marker.at("lit").scalar.asBool);
    EXPECT_EQ(marker.at("mask").scalar.asUnsigned, 3u);
    EXPECT_EQ(marker.at("count").scalar.asInt, -2);
    EXPECT_EQ(marker.at("level").scalar.asFloat, 1.0f);
    EXPECT_EQ(marker.at("label").text, "12");
    EXPECT_EQ(marker.at("offset").vector.x, 5.0f);
    EXPECT_EQ(marker.at("offset").vector.y, 6.0f);
    const std::vector<Vector2>& outline = marker.at("outline").points;
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].x, 1.0f);
    EXPECT_EQ(outline[0].y, 2.0f);
    // The second point gave only y, so its x reads 0 like any absent number.
    EXPECT_EQ(outline[1].x, 0.0f);
    EXPECT_EQ(outline[1].y, 3.0f);
    const Color tint = marker.at("tint").color;
    EXPECT_EQ(tint.r, 1.0f);
    EXPECT_EQ(tint.g, 0.5f);
    EXPECT_EQ(tint.b, 0.0f);
    EXPECT_EQ(tint.a, 0.0f) << "a colour without \"a\" is transparent";
    EXPECT_TRUE(enemy->components.at("Badge").empty()) << "a null value is not a value";
    // None of the conversions above counts as a critical error.
    EXPECT_EQ(Printed("Critical"), 0) << out;
}

// Rotation is wrapped by one turn of 2π (about 6.283185) at most, in either direction. So -1
// becomes 5.283186 and 7 becomes 0.716814, but 13 drops only to 6.716814, still above a turn, and
// -7 rises only to -0.716814.
TEST_F(ArchetypeFiles, RotationsAreWrappedOnceEachWay) {
    const struct {
        const char* written;
        float stored;
    } cases[] = {{"-1", 5.283186f}, {"7", 0.716814f}, {"13", 6.716814f}, {"-7", -0.716814f}};
    // Each case goes in its own file so that one Load reads them all.
    for (size_t i = 0; i < std::size(cases); ++i)
        Add("Turn" + std::to_string(i),
            std::string(R"({"transform": {"rotation": )") + cases[i].written + "}}");
    Load();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Archetype* turned = Find("Turn" + std::to_string(i));
        ASSERT_NE(turned, nullptr) << cases[i].written;
        EXPECT_TRUE(turned->hasRotation);
        EXPECT_FLOAT_EQ(turned->transform.rotation, cases[i].stored) << cases[i].written;
    }
}

TEST_F(ArchetypeFiles, ARepeatedComponentKeepsItsFirstValuesAndTakesNewOnes) {
    Add("Enemy", R"({"components": [
        {"name": "Marker", "properties": {"level": 1}},
        {"name": "Marker", "properties": {"level": 2, "count": 5}}]})");
    Load();
    // Both the repeated component and the repeated level property raise a [79] Critical report,
    // two in all.
    EXPECT_EQ(Printed("[79] Critical Archetype load error "), 2) << out;
    EXPECT_EQ(Printed("While loading archetype \"Enemy\", attempted to add component \"Marker\", "
                      "but that component already exists in the archetype."),
              1)
        << out;
    EXPECT_EQ(Printed("While loading archetype \"Enemy\", attempted to add property \"level\" to "
                      "component \"Marker\", but that component already has that property "
                      "defined in this archetype."),
              1)
        << out;
    const Archetype& enemy = *Find("Enemy");
    // The first level, 1, is kept, while count, new in the second entry, is still added.
    EXPECT_EQ(Value(enemy, "Marker", "level")->scalar.asFloat, 1.0f);
    EXPECT_EQ(Value(enemy, "Marker", "count")->scalar.asInt, 5);
}

TEST_F(ArchetypeFiles, AnUnregisteredTypeIsReportedAndTheNextComponentStillRead) {
    const std::string path = Add("Enemy", R"({"components": [
        {"name": "Ghost", "properties": {"level": 1}},
        {"name": "Badge", "properties": {"weight": 3}}]})");
    Load();
    EXPECT_EQ(Printed("Archetype file \"" + path + "\" contains nonexistent component \"Ghost\"."),
              1)
        << out;
    const Archetype& enemy = *Find("Enemy");
    // The unknown component still gets an entry, only an empty one.
    ASSERT_EQ(enemy.components.count("Ghost"), 1u);
    EXPECT_TRUE(enemy.components.at("Ghost").empty());
    EXPECT_EQ(Value(enemy, "Badge", "weight")->scalar.asFloat, 3.0f);
}

TEST_F(ArchetypeFiles, TheFirstFileOfANameWinsAndAnUnreadableOneIsSkipped) {
    data.AddFile("Archetypes/Enemy.archetype.json",
                 R"({"components": [{"name": "Badge", "properties": {"weight": 1}}]})");
    data.AddFile("Archetypes/Enemy.archetype.txt",
                 R"({"components": [{"name": "Badge", "properties": {"weight": 2}}]})");
    Add("Broken", R"({"components": [)");
    Load();
    // Two files share the name Enemy with different extensions, and the weight of 1 shows the
    // .archetype.json one is kept.
    EXPECT_EQ(Value(*Find("Enemy"), "Badge", "weight")->scalar.asFloat, 1.0f);
    // A file that fails to parse leaves no archetype and no Critical line, only a Skipped line
    // naming its path relative to the data folder.
    EXPECT_EQ(Find("Broken"), nullptr);
    EXPECT_EQ(Printed("Critical"), 0) << out;
    EXPECT_EQ(Printed("Skipped Archetypes/Broken.archetype.json"), 1) << out;
}

// Each case writes one value of the wrong JSON type. The expected message names the smallest part
// dropped, and the check confirms that what lies outside it survived.
TEST_F(ArchetypeFiles, AValueOfTheWrongTypeCostsOnlyWhatHoldsIt) {
    const struct Case {
        const char* text;
        const char* skipped;
        std::function<void(const Archetype*)> check;
    } cases[] = {
        {R"([{"name": "Marker"}])", "the whole archetype",
         [](const Archetype* read) { EXPECT_EQ(read, nullptr); }},
        {R"({"name": {"first": "Grunt"}, "components": [{"name": "Badge"}]})",
         "the archetype's \"name\"",
         [](const Archetype* read) {
             // A name that is not a string leaves jsonName empty, but the components are still
             // read.
             EXPECT_EQ(read->jsonName, "");
             EXPECT_EQ(read->components.count("Badge"), 1u);
         }},
        {R"({"transform": [1, 2]})", "the transform of the archetype",
         [](const Archetype* read) { EXPECT_FALSE(read->hasTranslation); }},
        {R"({"transform": {"rotation": "half", "scale": {"x": 2, "y": 2}}})",
         "the rotation of the archetype",
         [](const Archetype* read) {
             // A bad rotation costs only the rotation; the scale beside it is kept.
             EXPECT_FALSE(read->hasRotation);
             EXPECT_TRUE(read->hasScale);
         }},
        {R"({"components": [7, {"name": "Badge"}]})", "the component at index 0",
         [](const Archetype* read) { EXPECT_EQ(read->components.size(), 1u); }},
        {R"({"components": [{"name": ["Marker"]}, {"name": "Badge"}]})", "the component at index 0",
         [](const Archetype* read) { EXPECT_EQ(read->components.size(), 1u); }},
        {R"({"components": [{"name": "Marker", "properties": [1]}]})",
         "the properties of component \"Marker\"",
         [](const Archetype* read) { EXPECT_TRUE(read->components.at("Marker").empty()); }},
        {R"({"components": [{"name": "Marker", "properties": {"level": "high", "count": 4}}]})",
         "property \"level\" of component \"Marker\"",
         [](const Archetype* read) {
             const auto& values = read->components.at("Marker");
             // The bad level is dropped while count beside it is kept.
             EXPECT_EQ(values.count("level"), 0u);
             EXPECT_EQ(values.at("count").scalar.asInt, 4);
         }},
        {R"({"components": [{"name": "Marker", "properties": {"mask": -1}}]})",
         "property \"mask\" of component \"Marker\"",
         [](const Archetype* read) { EXPECT_TRUE(read->components.at("Marker").empty()); }},
        {R"({"components": [{"name": "Marker", "properties": {"outline": [{"x": 1}, 2]}}]})",
         "property \"outline\" of component \"Marker\"",
         [](const Archetype* read) { EXPECT_TRUE(read->components.at("Marker").empty()); }},
    };
    // The paths are kept so each report can be matched against its own quoted file.
    std::vector<std::string> paths;
    for (size_t i = 0; i < std::size(cases); ++i)
        paths.push_back(Add("Case" + std::to_string(i), cases[i].text));
    Load();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        // Each case must produce exactly one skip line, carrying its own path.
        EXPECT_EQ(Printed("In \"" + paths[i] + "\", skipped " + cases[i].skipped + ": "), 1) << out;
        cases[i].check(Find("Case" + std::to_string(i)));
    }
    // Every case also raises one Critical line, so the total equals the case count, ten.
    EXPECT_EQ(Printed("[79] Critical Archetype load error "), static_cast<int>(std::size(cases)));
}

} // namespace
} // namespace Trel
