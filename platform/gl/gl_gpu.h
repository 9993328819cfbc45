#pragma once

#include "platform/gpu.h"

#include <memory>

struct SDL_Window;

namespace Trel::platform {

// An OpenGL 4.5 core context on the window, made current on the calling
// thread; throws std::runtime_error when none can be made.
std::unique_ptr<Gpu> CreateGlGpu(SDL_Window* window);

} // namespace Trel::platform
