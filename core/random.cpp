#include "core/random.h"

namespace Trel {

RandomGenerator randomGenerator;

} // namespace Trel
