#pragma once

#include "platform/message_box.h"

#include <SDL.h>
#include <string>

namespace Trel::platform {

// Asks in SDL's own box, without a parent window and on the main thread, as
// SDL wants it asked; game is the game's window, whose close counts as a
// quit and which has the keyboard again after the box. See AskYesNo.
Answer AskInSdlBox(SDL_Window* game, const std::string& caption, const std::string& text);

} // namespace Trel::platform
