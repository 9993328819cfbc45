#include "core/game.h"

namespace {

Trel::GameConfig BuildConfig() {
    Trel::GameConfig config;
    config.release = QUORVANE_RELEASE != 0;
    return config;
}

// The one game of the process, made before main runs.
Trel::Game theGame(BuildConfig());

} // namespace

int main() {
    return theGame.Run() == Trel::RunResult::Finished ? 0 : 1;
}
