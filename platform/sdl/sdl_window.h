#pragma once

#include "platform/native_window.h"

#include <SDL.h>

namespace Trel::platform {

// What the window's procedure makes of an SDL event; the drawable size is
// the client size a resize reports.
WindowMessage WindowMessageOf(const SDL_Event& event, int drawableWidth, int drawableHeight);

} // namespace Trel::platform
