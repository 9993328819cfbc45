#pragma once

#include "input/action_map.h"

namespace Trel {

// Add the engine's named actions; a name already in the table keeps its
// entry.
void AddSystemActions(ActionMap& actions);
void AddGameActions(ActionMap& actions);

} // namespace Trel
