#include "content/game_resources.h"

namespace Trel {

std::mutex resourceMutex;

} // namespace Trel
