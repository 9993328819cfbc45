/*
 * Registers the BlurEffect component type with its single flag, active.
 */
#include "graphics/blur_effect.h"

namespace Trel {

void BlurEffect::RegisterType() {
    Register("BlurEffect", {{"active", PropertyInfo(FieldOf<&BlurEffect::active>(), false)}},
             false);
}

} // namespace Trel
