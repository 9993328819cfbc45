#include "content/content_names.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "graphics/graphics_device.h"
#include "graphics/graphics_manager.h"

#include <filesystem>
#include <mutex>
#include <utility>

namespace Trel {

std::string WholeTextureImageName(const std::string& texture) {
    return "_" + texture + "_full";
}

void Game::LoadTexture(const std::string& name, const std::string& path, void*) {
    // Decoding runs outside the lock; the device guards its own table.
    GraphicsHandle texture;
    graphics->device->LoadTexture(texture, path);
    const std::string file = std::filesystem::path(path).filename().string();

    std::lock_guard lock(resourceMutex);
    const std::string imageName = WholeTextureImageName(name);
    const auto [kept, first] = resources->textureFiles.emplace(name, file);
    if (first) {
        resources->textures.emplace(name, texture);
        resources->images.emplace(imageName, Image(imageName, texture));
        return;
    }
    // Two files of one name (hero.png and hero.dds) finish in any order: the
    // one listed first keeps the name, and the other, unreachable, is
    // released once the workers are done.
    GraphicsHandle unkept = texture;
    if (ListsBefore(file, kept->second)) {
        kept->second = file;
        unkept = std::exchange(resources->textures[name], texture);
        resources->images[imageName].texture = texture;
    }
    if (unkept != GraphicsHandle{})
        resources->unkeptTextures.push_back(unkept);
}

void Game::ReleaseUnkeptTextures() {
    for (GraphicsHandle& texture : resources->unkeptTextures)
        graphics->device->Release(texture);
    resources->unkeptTextures.clear();
}

void Game::ReleaseLoadedTextures() {
    if (graphics && graphics->device) {
        for (auto& [name, texture] : resources->textures)
            graphics->device->Release(texture);
    }
    resources->textures.clear();
    resources->textureFiles.clear();
    resources->images.clear();
}

void Game::ReleaseLoadedContent() {
    ReleaseLoadedTextures();
    resources->animations.clear();
}

} // namespace Trel
