#pragma once

#include "input/action_map.h"

namespace Trel {

// The polled input state and the named action tables.
class Input {
  public:
    // Fills the action tables (every run).
    static void Initialize();

    static ActionMap systemActions;
    static ActionMap gameActions;
    static bool autoplay;
};

} // namespace Trel
