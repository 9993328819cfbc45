/*
 * Loads one named level from the Levels content folder into the game's spaces. LoadLevel scans the
 * folder, and LoadLevelFile acts only on the first file whose name matches the request. That file
 * is parsed, and each entry of "spaces" goes to a LevelBuilder. The builder makes the space with
 * its parallax and camera, then each entity with its archetype, transform, link id and component
 * values, and only then initializes the entity's components. One SkipReport carries every read, so
 * a malformed part is reported and skipped while the rest loads. Script run during the build can
 * destroy entities or components, so handles are checked again after each step that runs script.
 */
#include "content/level_file.h"

#include "content/json_file.h"
#include "content/json_values.h"
#include "core/component.h"
#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"

#include <algorithm>

namespace Trel {

uint32_t highestLinkID = 1;

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// For example, AtIndex("entity", 2, "space \"Main\"") gives "the entity at index 2 of space
// \"Main\"".
std::string AtIndex(const char* what, int index, const std::string& owner) {
    return std::string("the ") + what + " at index " + std::to_string(index) + " of " + owner;
}

// Builds the spaces of one level file into the game. A part of the file that
// cannot be read as its key requires is reported and skipped with what
// depends on it; everything else still loads.
class LevelBuilder {
  public:
    LevelBuilder(Game& game, const SkipReport& report) : game_(game), report_(report) {}

    void BuildSpace(const Json::Value& json, int index) {
        // A space that is skipped takes its entities with it, and the report's wording says so.
        const std::string listed = AtIndex("space", index, "the level") + " with its entities";
        if (!report_.Readable(json, listed))
            return;
        const Json::Value& nameJson = json["name"];
        // A space without a name is skipped without any report.
        if (nameJson.isNull())
            return;
        std::string name;
        if (!report_.Guard(listed, [&] { name = nameJson.asString(); }))
            return;
        // With duplicate names, the first space in the file wins and the later one is reported.
        if (game_.FindSpaceByName(name)) {
            report_.Skipped("space " + Quoted(name) + " with its entities",
                            "an earlier space has that name.");
            return;
        }
        // The space exists before parallax and camera are read, so if either is malformed the
        // space keeps its defaults instead of being lost.
        Space& space = game_.CreateSpace(name);
        const std::string owner = "space " + Quoted(name);

        const Json::Value& parallax = json["parallax"];
        // Readable also accepts null, so the explicit null check separates an absent section
        // (skipped silently) from one of the wrong type (reported).
        if (!parallax.isNull() && report_.Readable(parallax, "the parallax of " + owner))
            ReadParallax(space, parallax, owner);

        const Json::Value& camera = json["camera"];
        if (!camera.isNull() && report_.Readable(camera, "the camera of " + owner))
            ReadCamera(space, camera, owner);

        int entityIndex = 0;
        // The index advances for every entry, kept or skipped, so reported indexes match positions
        // in the file.
        for (const Json::Value& entity : json["entities"])
            BuildEntity(space, entity, AtIndex("entity", entityIndex++, owner));
    }

  private:
    void ReadParallax(Space& space, const Json::Value& parallax, const std::string& owner) {
        int index = 0;
        for (const Json::Value& layer : parallax["layers"]) {
            ParallaxLayer read;
            // A layer is an array [name, factor, flag]; for example, ["Sky", 0.5, true]. A throw
            // on any element drops the whole layer, and the index still advances.
            if (report_.Guard(AtIndex("parallax layer", index++, owner), [&] {
                    read.flag = layer[2].asBool();
                    read.factor = layer[1].asFloat();
                    read.name = layer[0].asString();
                }))
                space.parallaxLayers.push_back(std::move(read));
        }
        // Read even when "offset" is absent, in which case it reads as 0 and overwrites the
        // space's earlier offset.
        report_.Guard("the parallax offset of " + owner,
                      [&] { space.parallaxOffset = parallax["offset"].asFloat(); });
    }

    // Every part is set, given or not: the file's camera replaces the
    // space's.
    void ReadCamera(Space& space, const Json::Value& json, const std::string& owner) {
        Camera& camera = space.camera;
        report_.Guard("the camera translation of " + owner,
                      [&] { camera.transform.translation = ReadVector2(json["translation"]); });
        report_.Guard("the camera rotation of " + owner,
                      [&] { camera.transform.SetRotation(json["rotation"].asFloat()); });
        report_.Guard("the camera size of " + owner,
                      [&] { camera.SetSize(json["size"].asFloat()); });
        // The copy holds the camera as read here. A part whose read threw keeps its earlier value.
        space.levelCamera = camera;
    }

    void BuildEntity(Space& space, const Json::Value& json, const std::string& listed) {
        if (!report_.Readable(json, listed))
            return;
        std::string name;
        std::string archetype;
        bool hasArchetype = false;
        // With no "archetype", archetype reads as "", and the name falls back to it. An entity
        // given neither key is therefore created with an empty name.
        if (!report_.Guard(listed, [&] {
                const Json::Value& archetypeJson = json["archetype"];
                hasArchetype = !archetypeJson.isNull();
                archetype = archetypeJson.asString();
                const Json::Value& nameJson = json["name"];
                name = nameJson.isNull() ? archetype : nameJson.asString();
            }))
            return;
        // The archetype's and the file's script components run script, which
        // may destroy the entity: the rest of its data is then left unread.
        const Handlet<Entity> made = space.CreateEntity(name);
        if (hasArchetype)
            made->ApplyArchetype(archetype);
        // The handle is read only after the archetype's scripts have run. A null result means they
        // destroyed the entity.
        Entity* entity = made.Get();
        if (!entity)
            return;
        const std::string owner = "entity " + entity->Described();

        const Json::Value& transform = json["transform"];
        if (!transform.isNull()) {
            const TransformParts parts = ReadTransformParts(transform, report_, owner);
            if (parts.translation)
                entity->transform.translation = *parts.translation;
            if (parts.scale)
                entity->transform.scale = *parts.scale;
            if (parts.rotation)
                entity->transform.SetRotation(*parts.rotation);
        }

        const Json::Value& linkJson = json["linkID"];
        uint32_t linkId = 0;
        if (!linkJson.isNull() &&
            report_.Guard("the link id of " + owner, [&] { linkId = linkJson.asUInt(); })) {
            entity->linkID = linkId;
            // highestLinkID only ever rises, so it ends as the largest id any file gave.
            highestLinkID = std::max(highestLinkID, linkId);
            // A link id given twice leads to its first entity.
            game_.linkIds.try_emplace(static_cast<int32_t>(linkId), entity->id);
        }

        int index = 0;
        for (const Json::Value& component : json["components"]) {
            SetComponentValues(*entity, component, AtIndex("component", index++, owner));
            // The handle is read again after every component, because a property setter's script
            // may have destroyed the entity.
            entity = made.Get();
            if (!entity)
                return;
        }

        // Runs only after every component has its file values, so initialization sees them. It is
        // never reached once the entity is gone.
        entity->InitializeComponents();
    }

    void SetComponentValues(Entity& entity, const Json::Value& json, const std::string& listed) {
        std::string typeName;
        if (!report_.Readable(json, listed) ||
            !report_.Guard(listed, [&] { typeName = json["name"].asString(); }))
            return;
        const ComponentType* type = game_.FindComponentType(typeName);
        if (!type) {
            // An unknown type is reported through the entity rather than this file's report, and
            // the remaining components still load.
            entity.ReportUnknownComponent(typeName, "");
            return;
        }
        // The archetype may have made it already.
        const Handlet<Component> component = entity.AddComponent(typeName);
        const std::string owner =
            "the " + Quoted(typeName) + " component of entity " + entity.Described();
        if (!component) {
            report_.Skipped(owner + " with its values", "it could not be created.");
            return;
        }
        const Json::Value& properties = json["properties"];
        if (properties.isNull())
            return;
        ReadGivenProperties(*type, properties, report_, owner, [&](const PropertyValue& value) {
            // A script component's setter may end the component.
            if (Component* live = component.Get())
                SetProperty(*live, value);
        });
    }

    Game& game_;
    const SkipReport& report_;
};

} // namespace

void Game::LoadLevel(const std::string& name) {
    // name may be nextLevel itself, which a script run while the level builds
    // may change.
    const std::string requested = name;
    bool found = false;
    LoadContentFolder(
        nullptr, "Levels",
        [this, &requested, &found](const std::string& fileName, const std::string& path, void*) {
            LoadLevelFile(fileName, path, requested, found);
        },
        "level");
    if (!found)
        ConsoleWarning("Level " + Quoted(requested) + " not found",
                       "No file in Levels is named " + requested +
                           ".level.<extension>; the world stays empty.");
    // Any level change that a script requested while this level built is discarded here.
    levelChange = false;
    nextLevel = requested;
}

void Game::LoadLevelFile(const std::string& name, const std::string& path,
                         const std::string& requested, bool& found) {
    // Once a file has matched, later matches of the same name are ignored.
    if (found || name != requested)
        return;
    found = true;
    // The level counts as current even if its file then fails to parse.
    currentLevel = requested;
    const std::string title = "Critical error loading Level " + Quoted(requested);
    Json::Value root;
    std::string problem;
    if (!ReadJsonFile(path, root, &problem)) {
        ConsoleError(title, "JSON file was invalid. " + problem);
        return;
    }
    const SkipReport report(title, path);
    // A root that is not an object is reported. A null root passes this check and loads no spaces.
    if (!report.Readable(root, "the whole level"))
        return;
    LevelBuilder builder(*this, report);
    int index = 0;
    for (const Json::Value& space : root["spaces"])
        builder.BuildSpace(space, index++);
}

} // namespace Trel
