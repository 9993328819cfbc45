#include "content/content_names.h"
#include "content/json_file.h"
#include "core/console_log.h"
#include "core/game.h"
#include "core/game_resources.h"

#include <cmath>

namespace Trel {

namespace {

// The texture map's handle for a name, filing (-1, -1) for a name no texture
// file gave.
GraphicsHandle TextureNamed(std::unordered_map<std::string, GraphicsHandle>& textures,
                            const std::string& name) {
    return textures.emplace(name, GraphicsHandle{}).first->second;
}

// A size or texture coordinate beyond the floats reads as 0, and `beyond`
// is set: an infinite size would make the image's place in the world, and
// with it the on-screen test of its entity's body, not a number.
float ImageFloat(const Json::Value& value, bool& beyond) {
    const float read = value.asFloat();
    if (std::isfinite(read))
        return read;
    beyond = true;
    return 0.0f;
}

// Writes one sheet entry over the image of that name, made if missing; a
// later sheet's entry thus overrides an earlier one, pivot aside. True when
// a number of it was beyond the floats.
bool WriteImage(Image& image, const std::string& name, GraphicsHandle texture,
                const Json::Value& entry) {
    bool beyond = false;
    image.name = name;
    image.texture = texture;
    const Json::Value& dimensions = entry["dimensions"];
    image.width = ImageFloat(dimensions["x"], beyond);
    image.height = ImageFloat(dimensions["y"], beyond);
    image.pixelsPerUnit = entry["pixelsPerUnit"].asUInt();
    const Json::Value& uv = entry["uv"];
    image.uvLeft = ImageFloat(uv[0]["x"], beyond);
    image.uvTop = ImageFloat(uv[0]["y"], beyond);
    image.uvRight = ImageFloat(uv[1]["x"], beyond);
    image.uvBottom = ImageFloat(uv[1]["y"], beyond);
    return beyond;
}

} // namespace

void Game::LoadImageSheet(const std::string&, const std::string& path, void*) {
    const Json::Value root = ReadJsonContent(path);
    for (const Json::Value& entry : root["images"]) {
        const Json::Value& nameValue = entry["name"];
        if (nameValue.isNull())
            continue;
        const std::string name = nameValue.asString();
        const std::string textureName = entry["texture"].asString();
        ConsoleInfo("", "  " + name);
        if (WriteImage(resources->images[name], name,
                       TextureNamed(resources->textures, textureName), entry)) {
            ConsoleWarning("Image " + name + " has a size or texture coordinate beyond the floats",
                           "Each such value reads as 0.");
        }
        if (resources->images[name].pixelsPerUnit == 0) {
            ConsoleWarning("Image " + name + " has no \"pixelsPerUnit\"",
                           "It reads as 0 pixels per unit, so the image has no size in the world.");
        }
        // Read once the image is written: a "hasGlow" of the wrong type
        // skips the rest of the sheet, but not the image it belongs to.
        const bool hasGlow = entry["hasGlow"].asBool();
        WarnMissingTextures(ShownContentFile(path), name, textureName, hasGlow);
        if (hasGlow) {
            // The glow twin keeps the base name: it is found by the image's
            // name plus "_glow", and drawn as part of that image.
            WriteImage(resources->images[name + "_glow"], name,
                       TextureNamed(resources->textures, textureName + "_glow"), entry);
            ConsoleInfo("", "    " + name + "_glow");
        }
    }
}

void Game::WarnMissingTextures(const std::string& sheet, const std::string& image,
                               const std::string& texture, bool hasGlow) {
    // Every texture file has been read by now. One that could not be read
    // has the empty handle too, but the device reported it by its path.
    const auto missing = [&](const std::string& name) {
        const auto found = resources->textures.find(name);
        return !resources->textureFiles.count(name) &&
               (found == resources->textures.end() || found->second == GraphicsHandle{});
    };
    const bool base = missing(texture);
    const bool glow = hasGlow && missing(texture + "_glow");
    if (!base && !glow)
        return;
    const std::string glowTexture = "\"" + texture + "_glow\" (its glow, for \"hasGlow\")";
    std::string asked = base ? "the texture \"" + texture + "\"" : "the texture " + glowTexture;
    if (base && glow)
        asked = "the textures \"" + texture + "\" and " + glowTexture;
    const std::string effect = !glow  ? "the image draws nothing"
                               : base ? "the image and its glow draw nothing"
                                      : "its glow is drawn from the image's own texture";
    ConsoleWarning("Image " + image + " names no texture file",
                   sheet + " asks for " + asked + ", which no file in Textures gives; " + effect +
                       ".");
}

void Game::LoadMaterial(const std::string& name, const std::string& path, void*) {
    const Json::Value root = ReadJsonContent(path);
    Material material;
    material.density = root["density"].asFloat();
    material.restitution = root["restitution"].asFloat();
    material.friction = root["friction"].asFloat();
    resources->materials.emplace(name, material);
}

} // namespace Trel
