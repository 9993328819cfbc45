#include "core/game.h"

namespace {

Trel::GameConfig BuildConfig() {
    Trel::GameConfig config;
    config.release = QUORVANE_RELEASE != 0;
    config.fullscreen = QUORVANE_FULLSCREEN != 0;
    return config;
}

// The one game of the process, made before main runs. It is never destroyed:
// a process ended by exit() from inside a library would otherwise tear the
// game's world down into component pools that static destruction may have
// taken already. A run that ends normally has shut its world down itself.
Trel::Game& theGame = *new Trel::Game(BuildConfig());

} // namespace

int main() {
    return theGame.Run() == Trel::RunResult::Finished ? 0 : 1;
}
