/*
 * Reads one archetype file into an Archetype and stores it under the file's name, with the file's
 * own "name" kept apart as jsonName. Problems in one part are reported through the SkipReport and
 * cost only that part. Transform parts and component properties are taken only when given.
 * Components are listed in file order, and their properties are checked against the registered
 * component type before they are stored.
 */
#include "core/archetype.h"

#include "content/json_file.h"
#include "content/json_values.h"
#include "core/component.h"
#include "core/console_log.h"
#include "core/game.h"

namespace Trel {

void Game::LoadArchetype(const std::string& name, const std::string& path, void*) {
    const Json::Value root = ReadJsonContent(path);
    const SkipReport report(archetypeErrorTitle, path);
    // Returning here stores nothing, which leaves the name free for a later file.
    if (!report.Readable(root, "the whole archetype"))
        return;
    Archetype archetype(name);
    report.Guard("the archetype's \"name\"", [&] { archetype.jsonName = root["name"].asString(); });

    const Json::Value& transform = root["transform"];
    if (!transform.isNull()) {
        // The has-flags record which parts were given, so a part the file leaves out is not
        // mistaken for one set to the Transform's default.
        const TransformParts parts = ReadTransformParts(transform, report, "the archetype");
        if (parts.translation) {
            archetype.transform.translation = *parts.translation;
            archetype.hasTranslation = true;
        }
        if (parts.scale) {
            archetype.transform.scale = *parts.scale;
            archetype.hasScale = true;
        }
        if (parts.rotation) {
            archetype.transform.SetRotation(*parts.rotation);
            archetype.hasRotation = true;
        }
    }

    int index = 0;
    for (const Json::Value& element : root["components"]) {
        // The index counts every element, skipped ones included, so the third element is always
        // "the component at index 2".
        const std::string listed = "the component at index " + std::to_string(index++);
        std::string typeName;
        if (!report.Readable(element, listed) ||
            !report.Guard(listed, [&] { typeName = element["name"].asString(); }))
            continue;
        // Kept even when no such type exists, so that its repetition is
        // reported like any other.
        archetype.AddComponent(typeName);
        const ComponentType* type = FindComponentType(typeName);
        if (!type) {
            ConsoleError(archetypeErrorTitle, "Archetype file \"" + path +
                                                  "\" contains nonexistent component \"" +
                                                  typeName + "\".");
            continue;
        }
        const Json::Value& properties = element["properties"];
        // A component without "properties" is listed with none of its own values.
        if (properties.isNull())
            continue;
        // Only values the reader accepts reach the callback, each stored under its component and
        // property name.
        ReadGivenProperties(*type, properties, report, "component \"" + typeName + "\"",
                            [&](const PropertyValue& value) {
                                archetype.AddProperty(typeName, value.name, value);
                            });
    }
    // The first file of a name, in listing order, keeps it.
    archetypes.try_emplace(name, std::move(archetype));
}

} // namespace Trel
