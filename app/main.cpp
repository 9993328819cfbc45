#include "core/game.h"
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

// A run with nobody at the display (a virtual screen, a test, a benchmark)
// answers the graphics card's question, the game's only one, from its
// environment; any other value leaves it to a person.
void AnswerFromEnvironment() {
    const char* answer = std::getenv("TREL_GRAPHICS_CARD_ANSWER");
    if (!answer || (std::string(answer) != "yes" && std::string(answer) != "no"))
        return;
    Trel::platform::SetYesNoAnswerer([yes = std::string(answer) == "yes"](
                                         const std::string&, const std::string&) { return yes; });
}

} // namespace

int main() {
    // Standard output to a file or a pipe is written in blocks, and a line
    // printed in a quiet stretch of play would wait there for minutes:
    // every line goes out as it ends, as it does on a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    AnswerFromEnvironment();
    return theGame.Run() == Trel::RunResult::Finished ? 0 : 1;
}
