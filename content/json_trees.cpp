#include "content/json_values.h"
#include "content/level_file.h"
#include "core/component.h"
#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"

#include <optional>
#include <utility>
#include <vector>

// The trees use the level file's keys and forms, so that a tree wrapped as
// {"spaces": tree} loads back into the same world. A component is written
// with only the values the loader would not give it anyway: those differing
// from its archetype's, or else from its type's defaults.

namespace Trel {

namespace {

using ArchetypeValues = std::unordered_map<std::string, PropertyValue>;

bool SameValue(PropertyKind kind, const PropertyData& a, const PropertyData& b) {
    return VisitKind(kind, [&](auto tag) {
        using Tag = decltype(tag);
        if constexpr (Tag::hasValue)
            return a.Of<Tag::kind>() == b.Of<Tag::kind>();
        else
            return true;
    });
}

// The component's registered properties whose values differ from the
// archetype's (given) or else from the type's defaults. A script component's
// getters run script, which may destroy the entity with its components, or
// add properties to the component: the names are taken first and the
// component found again for every value.
Json::Value DifferingProperties(const Handlet<Component>& handle, const ComponentType& type,
                                const ArchetypeValues* archetype) {
    Json::Value differing(Json::objectValue);
    std::vector<std::string> names;
    if (const Component* component = handle.Get()) {
        for (const auto& [name, slot] : component->properties)
            names.push_back(name);
    }
    for (const std::string& name : names) {
        // A script component may hold properties its type does not register.
        const auto registered = type.properties.find(name);
        if (registered == type.properties.end())
            continue;
        const PropertyKind kind = registered->second.kind;
        const PropertyData* reference = &registered->second.defaults;
        if (archetype) {
            if (const auto given = archetype->find(name); given != archetype->end())
                reference = &given->second;
        }
        Component* component = handle.Get();
        if (!component)
            break;
        const PropertyData value = component->GetByKind(name, kind);
        if (!SameValue(kind, value, *reference))
            differing[name] = PropertyJson(kind, value);
    }
    return differing;
}

Json::Value TransformJson(const Transform& transform) {
    Json::Value json(Json::objectValue);
    json["translation"] = JsonVector2(transform.translation);
    json["scale"] = JsonVector2(transform.scale);
    json["rotation"] = JsonReal(transform.rotation);
    return json;
}

} // namespace

void Entity::Serialize(Json::Value& tree) {
    tree = Json::Value(Json::objectValue);
    tree["name"] = name;
    if (!archetype.empty())
        tree["archetype"] = archetype;
    tree["transform"] = TransformJson(transform);
    // The link id is kept, so that every later tree of the world gives the
    // entity the same one and the game finds the entity by it.
    if (linkID == 0) {
        linkID = ++highestLinkID;
        game->linkIds.try_emplace(static_cast<int32_t>(linkID), id);
    }
    tree["linkID"] = Json::UInt(linkID);

    const Archetype* source = nullptr;
    if (!archetype.empty()) {
        const auto found = game->archetypes.find(archetype);
        if (found != game->archetypes.end())
            source = &found->second;
    }
    // Reading the values may run script that destroys the entity.
    const std::vector<std::pair<std::string, Handlet<Component>>> held(components.begin(),
                                                                       components.end());
    Json::Value written(Json::arrayValue);
    for (const auto& [typeName, handle] : held) {
        if (!handle)
            continue;
        std::optional<ArchetypeValues> archetypeValues;
        if (source) {
            if (const auto given = source->components.find(typeName);
                given != source->components.end())
                archetypeValues = given->second;
        }
        Json::Value properties(Json::objectValue);
        if (const ComponentType* type = game->FindComponentType(typeName))
            properties =
                DifferingProperties(handle, *type, archetypeValues ? &*archetypeValues : nullptr);
        // Without differences, the archetype gives the component as it is.
        if (!handle || (properties.empty() && archetypeValues))
            continue;
        Json::Value& component = written.append(Json::Value(Json::objectValue));
        component["name"] = typeName;
        if (!properties.empty())
            component["properties"] = std::move(properties);
    }
    if (!written.empty())
        tree["components"] = std::move(written);
}

void Space::Serialize(Json::Value& tree) {
    tree = Json::Value(Json::objectValue);
    tree["name"] = name;
    const Camera& written = game->serializeLiveCamera ? camera : levelCamera;
    Json::Value& cameraJson = tree["camera"];
    cameraJson["translation"] = JsonVector2(written.transform.translation);
    cameraJson["rotation"] = JsonReal(written.transform.rotation);
    cameraJson["size"] = JsonReal(written.size);

    // The loader sets the offset only inside "parallax": a space with an
    // offset but no layers still needs the key.
    if (!parallaxLayers.empty() || parallaxOffset != 0.0f) {
        Json::Value& parallax = tree["parallax"];
        Json::Value& layers = parallax["layers"] = Json::Value(Json::arrayValue);
        for (const ParallaxLayer& layer : parallaxLayers) {
            Json::Value& entry = layers.append(Json::Value(Json::arrayValue));
            entry.append(layer.name);
            entry.append(JsonReal(layer.factor));
            entry.append(layer.flag);
        }
        parallax["offset"] = JsonReal(parallaxOffset);
    }

    // By index: an entity's script may create entities while it is written,
    // and those are written too. One that a script destroys while it is
    // written is left out like any other.
    Json::Value& entityTrees = tree["entities"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < entities.size(); ++i) {
        Entity& entity = entities[i];
        if (!entity.alive)
            continue;
        Json::Value entityTree;
        entity.Serialize(entityTree);
        if (entity.alive)
            entityTrees.append(std::move(entityTree));
    }
}

void Game::Serialize(Json::Value& tree) {
    ConsoleInfo("Serializing level...", "");
    tree = Json::Value(Json::arrayValue);
    for (Space& space : spaces)
        space.Serialize(tree.append(Json::Value()));
    ConsoleInfo("", "...done.");
}

} // namespace Trel
