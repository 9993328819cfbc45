#include "core/game.h"

namespace {
// The one game of the process, made before main runs.
Trel::Game theGame;
} // namespace

int main() {
    return theGame.Run() == Trel::RunResult::Finished ? 0 : 1;
}
