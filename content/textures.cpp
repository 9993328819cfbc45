#include "core/game.h"

namespace Trel {

std::string WholeTextureImageName(const std::string& texture) {
    return "_" + texture + "_full";
}

void Game::ReleaseLoadedTextures() {
    resources.textures.clear();
    resources.images.clear();
}

} // namespace Trel
