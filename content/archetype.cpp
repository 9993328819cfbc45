#include "content/archetype.h"

#include "content/json_file.h"
#include "content/json_values.h"
#include "core/component.h"
#include "core/console_log.h"
#include "core/game.h"

namespace Trel {

namespace {
constexpr const char* archetypeErrorTitle = "Critical Archetype load error";

std::string WhileLoading(const std::string& archetypeName) {
    return "While loading archetype \"" + archetypeName + "\", attempted to add ";
}
} // namespace

void Archetype::AddComponent(const std::string& componentName) {
    if (components.try_emplace(componentName).second)
        return;
    ConsoleError(archetypeErrorTitle, WhileLoading(name) + "component \"" + componentName +
                                          "\", but that component already exists in the "
                                          "archetype.");
}

void Archetype::AddProperty(const std::string& componentName, const std::string& propertyName,
                            const PropertyValue& value) {
    const std::string attempted =
        WhileLoading(name) + "property \"" + propertyName + "\" to component \"" + componentName;
    const auto component = components.find(componentName);
    if (component == components.end()) {
        ConsoleError(archetypeErrorTitle,
                     attempted + "\", but that component does not exist in the archetype (how "
                                 "did this happen?!).");
        return;
    }
    if (!component->second.try_emplace(propertyName, value).second)
        ConsoleError(archetypeErrorTitle, attempted + "\", but that component already has that "
                                                      "property defined in this archetype.");
}

void SetProperty(Component& component, const PropertyValue& value) {
    component.SetByKind(value.name, value.kind, value);
}

void Game::LoadArchetype(const std::string& name, const std::string& path, void*) {
    Json::Value root;
    if (!ReadJsonFile(path, root))
        return;
    const SkipReport report(archetypeErrorTitle, path);
    if (!report.Readable(root, "the whole archetype"))
        return;
    Archetype archetype(name);
    report.Guard("the archetype's \"name\"", [&] { archetype.jsonName = root["name"].asString(); });

    const Json::Value& transform = root["transform"];
    if (!transform.isNull()) {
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
        if (properties.isNull())
            continue;
        ReadGivenProperties(*type, properties, report, "component \"" + typeName + "\"",
                            [&](const PropertyValue& value) {
                                archetype.AddProperty(typeName, value.name, value);
                            });
    }
    // The first file of a name, in listing order, keeps it.
    resources.archetypes.try_emplace(name, std::move(archetype));
}

} // namespace Trel
