#pragma once

#include "core/system_component.h"

namespace Trel {

// Marks its entity's sprite for bloom: the sprite copies the threshold into
// its draw record every frame. It does nothing by itself.
class BloomEffect : public SystemComponent<BloomEffect> {
  public:
    // Registers "BloomEffect" with its "threshold" (0 by default).
    static void RegisterType();

    void Initialize() override {}
    void Shutdown() override {}
    void Update(float) override {}

    // Creation writes the registered default over this.
    float threshold = 1.0f;
};

} // namespace Trel
