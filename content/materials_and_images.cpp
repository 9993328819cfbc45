#include "content/json_file.h"
#include "core/console_log.h"
#include "core/game.h"
#include "core/game_resources.h"

namespace Trel {

namespace {

// The texture map's handle for a name, filing (-1, -1) for a name no texture
// file gave.
GraphicsHandle TextureNamed(std::unordered_map<std::string, GraphicsHandle>& textures,
                            const std::string& name) {
    return textures.emplace(name, GraphicsHandle{}).first->second;
}

// Writes one sheet entry over the image of that name, made if missing; a
// later sheet's entry thus overrides an earlier one, pivot aside.
void WriteImage(Image& image, const std::string& name, GraphicsHandle texture,
                const Json::Value& entry) {
    image.name = name;
    image.texture = texture;
    const Json::Value& dimensions = entry["dimensions"];
    image.width = dimensions["x"].asFloat();
    image.height = dimensions["y"].asFloat();
    image.pixelsPerUnit = entry["pixelsPerUnit"].asUInt();
    const Json::Value& uv = entry["uv"];
    image.uvLeft = uv[0]["x"].asFloat();
    image.uvTop = uv[0]["y"].asFloat();
    image.uvRight = uv[1]["x"].asFloat();
    image.uvBottom = uv[1]["y"].asFloat();
}

} // namespace

void Game::LoadImageSheet(const std::string&, const std::string& path, void*) {
    Json::Value root;
    if (!ReadJsonFile(path, root))
        return;
    for (const Json::Value& entry : root["images"]) {
        const Json::Value& nameValue = entry["name"];
        if (nameValue.isNull())
            continue;
        const std::string name = nameValue.asString();
        const std::string textureName = entry["texture"].asString();
        ConsoleInfo("", "  " + name);
        WriteImage(resources->images[name], name, TextureNamed(resources->textures, textureName),
                   entry);
        if (resources->images[name].pixelsPerUnit == 0) {
            ConsoleWarning("Image " + name + " has no \"pixelsPerUnit\"",
                           "It reads as 0 pixels per unit, so the image has no size in the world.");
        }
        if (entry["hasGlow"].asBool()) {
            // The glow twin keeps the base name: it is found by the image's
            // name plus "_glow", and drawn as part of that image.
            WriteImage(resources->images[name + "_glow"], name,
                       TextureNamed(resources->textures, textureName + "_glow"), entry);
            ConsoleInfo("", "    " + name + "_glow");
        }
    }
}

void Game::LoadMaterial(const std::string& name, const std::string& path, void*) {
    Json::Value root;
    if (!ReadJsonFile(path, root))
        return;
    Material material;
    material.density = root["density"].asFloat();
    material.restitution = root["restitution"].asFloat();
    material.friction = root["friction"].asFloat();
    resources->materials.emplace(name, material);
}

} // namespace Trel
