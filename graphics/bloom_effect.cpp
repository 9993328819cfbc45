/*
 * Registers the BloomEffect component type with its single threshold property.
 */
#include "graphics/bloom_effect.h"

namespace Trel {

void BloomEffect::RegisterType() {
    Register("BloomEffect", {{"threshold", PropertyInfo(FieldOf<&BloomEffect::threshold>(), 0.0f)}},
             false);
}

} // namespace Trel
