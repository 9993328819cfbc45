// The scripting reference page describes every built-in component type by
// what the native-type table registers and what its script objects hold, so
// that the page cannot drift from the engine: a property added, renamed or
// given another default, or a script method added or dropped, fails here
// until the page says the same.
#include "core/component.h"
#include "core/entity.h"
#include "core/native_types.h"
#include "core/space.h"
#include "event_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Trel {
namespace {

// Checks the scripting reference page against the running engine. ReadPage loads the Markdown file
// named by TREL_REFERENCE_PAGE, and ReadSection and NamesUnder turn its headings and pipe tables
// into names and "kind | default" strings. KindName and AsJson render the engine's registered
// properties in that same text form, so the two sides can be compared as plain maps and sets. The
// first test compares the own property names of script objects reached from a global "holder" with
// the names under fixed headings. The second visits every registered component type, adds it to a
// fresh entity, and compares both its property table and its remaining script members.
std::string KindName(PropertyKind kind) {
    switch (kind) {
    case PropertyKind::Bool:
        return "bool";
    case PropertyKind::Unsigned:
        return "unsigned";
    case PropertyKind::Int:
        return "int";
    case PropertyKind::Float:
        return "float";
    case PropertyKind::String:
        return "string";
    case PropertyKind::Vector:
        return "vector";
    case PropertyKind::PointList:
        return "point list";
    case PropertyKind::Color:
        return "colour";
    case PropertyKind::None:
        break;
    }
    return "none";
}

// Formats through an ostringstream with default settings, six significant digits and no trailing
// zeros, so 1.0f gives "1" and 0.25f gives "0.25"; the page's defaults must be written in that
// same form to match.
std::string Number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A value as a level file would write it.
std::string AsJson(PropertyKind kind, const PropertyData& value) {
    // Writes a Vector2 as a JSON object with x before y, so {"x": 1, "y": 2} is the only spelling
    // the page's cells can use.
    const auto point = [](Vector2 p) {
        return "{\"x\": " + Number(p.x) + ", \"y\": " + Number(p.y) + "}";
    };
    switch (kind) {
    case PropertyKind::Bool:
        return value.scalar.asBool ? "true" : "false";
    case PropertyKind::Unsigned:
        return std::to_string(value.scalar.asUnsigned);
    case PropertyKind::Int:
        return std::to_string(value.scalar.asInt);
    case PropertyKind::Float:
        return Number(value.scalar.asFloat);
    case PropertyKind::String:
        // The text goes in as it is, between double quotes, with nothing escaped.
        return "\"" + value.text + "\"";
    case PropertyKind::Vector:
        return point(value.vector);
    case PropertyKind::PointList: {
        std::string list = "[";
        // A comma goes before every point but the first: the list is longer than its opening
        // bracket only once a point is in, so two points give "[{...}, {...}]" and none gives
        // "[]".
        for (const Vector2& p : value.points)
            list += (list.size() > 1 ? ", " : "") + point(p);
        return list + "]";
    }
    case PropertyKind::Color:
        // Colour channels are written in r, g, b, a order, each formatted by Number.
        return "{\"r\": " + Number(value.color.r) + ", \"g\": " + Number(value.color.g) +
               ", \"b\": " + Number(value.color.b) + ", \"a\": " + Number(value.color.a) + "}";
    case PropertyKind::None:
        break;
    }
    // None gives an empty string, and so does any kind this switch does not name.
    return "";
}

// Splits a Markdown table row on '|' after dropping its first character, the leading pipe, and
// trims the spaces around each cell, so "| `a` | b |" gives "`a`" and "b". Getline yields no cell
// after the final pipe, so no trailing empty cell appears, and a cell of spaces becomes "". The
// row must not be empty, since substr(1) would throw.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row.substr(1));
    while (std::getline(in, cell, '|')) {
        const size_t first = cell.find_first_not_of(' ');
        const size_t last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return cells;
}

// One type's section of the page: "### `Type`" up to the next heading.
struct Section {
    // Set as soon as the exact heading line is met, even if no table follows it.
    bool found = false;
    // "kind | default" by property name, from the rows of its property table.
    std::map<std::string, std::string> properties;
    // The names of its member table's rows: `Name(arguments)` or `name`.
    std::set<std::string> members;
};

// Strips one pair of backquotes only when the cell both starts and ends with one; a lone "`" or an
// unquoted cell comes back unchanged.
std::string Unquoted(const std::string& cell) {
    return cell.size() >= 2 && cell.front() == '`' && cell.back() == '`'
               ? cell.substr(1, cell.size() - 2)
               : cell;
}

// Runs a small state machine over the lines. It stays outside until the heading "### `Type`"
// matches exactly. After that, a "| property |" or "| member |" header row decides which table the
// following rows fill, and only rows whose first cell starts with a backquote are read. Rows met
// before either header are skipped, as are separator rows. A repeated property name overwrites the
// earlier row.
Section ReadSection(const std::string& page, const std::string& type) {
    Section section;
    std::istringstream in(page);
    enum { outside, text, properties, members } where = outside;
    for (std::string line; std::getline(in, line);) {
        if (where == outside) {
            if (line == "### `" + type + "`") {
                section.found = true;
                where = text;
            }
            continue;
        }
        // A heading of any level ends the section, so subsections under a type's heading are never
        // read.
        if (line.starts_with("#"))
            break;
        if (line.starts_with("| property |"))
            where = properties;
        else if (line.starts_with("| member |"))
            where = members;
        else if (!line.starts_with("| `"))
            continue;
        else if (const std::vector<std::string> cells = Cells(line); where == properties) {
            // Property rows need name, kind and default cells. For example, "| `speed` | float |
            // `1.5` |" stores speed -> "float | 1.5", with the backquotes dropped from both name
            // and default.
            if (cells.size() >= 3)
                section.properties[Unquoted(cells[0])] = cells[1] + " | " + Unquoted(cells[2]);
        } else if (where == members && !cells.empty()) {
            const std::string named = Unquoted(cells[0]);
            // Only the part before '(' is kept, so `Play()` is stored as Play and matches the bare
            // property name a script object reports.
            section.members.insert(named.substr(0, named.find('(')));
        }
    }
    return section;
}

// Every name in backquotes in the first cells of the tables under the
// heading, up to the next heading of its level or above: "`Set(name)`,
// `Clear()`" gives Set and Clear.
std::set<std::string> NamesUnder(const std::string& page, const std::string& heading) {
    std::set<std::string> names;
    // The heading's level is read as the index of its first space, so "## Spaces" gives 2. A later
    // heading whose first space comes at or before that index, such as "## y" or "# z", ends the
    // scope, while "### x" stays inside it.
    const size_t level = heading.find(' ');
    std::istringstream in(page);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!inside) {
            // Only an exact match of the whole line starts the scope, and continue keeps the
            // heading itself from being scanned.
            inside = line == heading;
            continue;
        }
        if (line.starts_with("#") && line.find(' ') <= level)
            break;
        if (!line.starts_with("| `"))
            continue;
        // Cells returns at least one cell for any row that starts with "| `", so index 0 always
        // exists here.
        const std::string first = Cells(line)[0];
        // Walks the backquote pairs across the first cell: each opening quote pairs with the next
        // one, a lone trailing quote ends the walk, and each quoted text is cut at '(' before it
        // is kept.
        for (size_t open = first.find('`'); open != std::string::npos;) {
            const size_t close = first.find('`', open + 1);
            if (close == std::string::npos)
                break;
            const std::string named = first.substr(open + 1, close - open - 1);
            names.insert(named.substr(0, named.find('(')));
            open = first.find('`', close + 1);
        }
    }
    return names;
}

std::string ReadPage() {
    // A file that cannot be opened reads as an empty string, which each test's
    // ASSERT_FALSE(page.empty()) reports together with the path.
    std::ifstream file(TREL_REFERENCE_PAGE);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

using ScriptingReference = testing::EventWorld;

// The objects the engine hands every script: each member is on the page,
// and the page names no member they lack.
TEST_F(ScriptingReference, TheGameEntitySpaceCameraAndConsoleObjectsAreDescribedWhole) {
    const std::string page = ReadPage();
    ASSERT_FALSE(page.empty()) << TREL_REFERENCE_PAGE;
    // The entity is published as the global "holder" so that the script expressions below can
    // reach it, and through it its space and camera.
    Entity& entity = NewEntity("holder");
    {
        ScriptEntry entry(isolate);
        const v8::Local<v8::Context> context = entry.Entered();
        // Check aborts the process if the global cannot be set, rather than letting the lookups
        // below run against nothing.
        context->Global()
            ->Set(context, ScriptString(isolate, "holder"), entity.ScriptObject())
            .Check();
    }
    const struct {
        const char* object; // a script expression
        const char* heading;
    } objects[] = {
        {"Trel", "## `Trel`"},
        {"Console", "## `Console`"},
        {"holder", "## Entities"},
        {"holder.space", "## Spaces"},
        {"holder.space.camera", "## Cameras"},
    };
    // getOwnPropertyNames leaves out inherited properties, but it includes non-enumerable ones.
    // The names come back joined by newlines and are split again into a set.
    for (const auto& o : objects) {
        std::set<std::string> members;
        std::istringstream names(
            Run("Object.getOwnPropertyNames(" + std::string(o.object) + ").join('\\n')"));
        for (std::string name; std::getline(names, name);)
            members.insert(name);
        // Set equality catches both directions at once: a member the page lacks, and a page name
        // that the object lacks.
        EXPECT_EQ(NamesUnder(page, o.heading), members) << o.object << " under " << o.heading;
    }
}

TEST_F(ScriptingReference, EveryBuiltInComponentIsDescribedAsTheEngineHasIt) {
    const std::string page = ReadPage();
    ASSERT_FALSE(page.empty()) << TREL_REFERENCE_PAGE;

    // After registration, the game's component-type table must hold as many entries as the native
    // table, so the loop below covers that many types.
    RegisterNativeTypes();
    ASSERT_EQ(t.game->componentTypes.size(), NativeTypes().size());
    for (const auto& [typeName, type] : t.game->componentTypes) {
        const Section section = ReadSection(page, typeName);
        ASSERT_TRUE(section.found) << "no section \"### `" << typeName << "`\"";
        // Each type gets its own fresh entity, all named "holder". The values read straight after
        // AddComponent, before any initialisation, are what the page must list as defaults.
        Entity& entity = NewEntity("holder");
        Component* component = entity.AddComponent(typeName).Get();
        ASSERT_NE(component, nullptr) << typeName;

        // Maps each property to "kind | json"; for example, a vector at (1, 2) gives "vector |
        // {"x": 1, "y": 2}".
        std::map<std::string, std::string> registered;
        for (const auto& [name, info] : type.properties)
            registered[name] = KindName(info.kind) + " | " +
                               AsJson(info.kind, component->GetByKind(name, info.kind));
        EXPECT_EQ(section.properties, registered)
            << typeName << ": the page's rows as \"name: kind | default\" differ";

        std::set<std::string> members;
        {
            ScriptEntry entry(isolate);
            const v8::Local<v8::Context> context = entry.Entered();
            const v8::Local<v8::Object> object = component->ScriptObject();
            // A component without a script object contributes no members, so its section must list
            // none.
            if (!object.IsEmpty()) {
                const v8::Local<v8::Array> names =
                    object->GetOwnPropertyNames(context).ToLocalChecked();
                for (uint32_t i = 0; i < names->Length(); ++i) {
                    const std::string name =
                        ToStdString(isolate, names->Get(context, i).ToLocalChecked());
                    // Properties are already checked through the property table, so they are left
                    // out here; anything else the script object owns, such as a method, must
                    // appear as a row of the member table.
                    if (!type.properties.count(name))
                        members.insert(name);
                }
            }
        }
        EXPECT_EQ(section.members, members) << typeName << ": the page's script members differ";
    }
}

} // namespace
} // namespace Trel
