#include "core/game.h"
#include "graphics/graphics_device.h"
#include "graphics/graphics_manager.h"

#include <mutex>

namespace Trel {

std::string WholeTextureImageName(const std::string& texture) {
    return "_" + texture + "_full";
}

void Game::LoadTexture(const std::string& name, const std::string& path, void*) {
    // Decoding runs outside the lock; the device guards its own table.
    GraphicsHandle texture;
    graphics->device->LoadTexture(texture, path);

    std::lock_guard lock(resourceMutex);
    const auto [kept, inserted] = resources.textures.emplace(name, texture);
    // Two files of one name (hero.png and hero.dds): the first listed is
    // kept, and the other would be unreachable and never released.
    if (!inserted && texture != GraphicsHandle{})
        unkeptTextures.push_back(texture);
    const std::string imageName = WholeTextureImageName(name);
    resources.images.emplace(imageName, Image(imageName, kept->second));
}

void Game::ReleaseUnkeptTextures() {
    for (GraphicsHandle& texture : unkeptTextures)
        graphics->device->Release(texture);
    unkeptTextures.clear();
}

void Game::ReleaseLoadedTextures() {
    if (graphics && graphics->device) {
        for (auto& [name, texture] : resources.textures)
            graphics->device->Release(texture);
    }
    resources.textures.clear();
    resources.images.clear();
}

} // namespace Trel
