/*
 * Defines the one process-wide generator, starting from state 1.
 */
#include "platform/random.h"

namespace Trel::platform {

RandomGenerator randomGenerator;

} // namespace Trel::platform
