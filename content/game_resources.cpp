/*
 * Defines the resource mutex and releases loaded textures and animations.
 */
#include "content/game_resources.h"

#include "core/game.h"

namespace Trel {

std::mutex resourceMutex;

void Game::ReleaseLoadedContent() {
    ReleaseLoadedTextures();
    resources.animations.clear();
}

} // namespace Trel
