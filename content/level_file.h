#pragma once

#include <cstdint>

namespace Trel {

// The largest "linkID" any level file of the process gave an entity; 1
// before the first, and never lowered, so that link ids given later (by the
// editor) stay clear of every level's.
extern uint32_t highestLinkID;

} // namespace Trel
