#pragma once

#include "core/system_component.h"

namespace Trel {

// Marks its entity's sprite as blurred while "active" is set: the sprite
// copies the flag into its draw record every frame. It does nothing by itself.
class BlurEffect : public SystemComponent<BlurEffect> {
  public:
    // Registers "BlurEffect" with its "active" (false by default).
    static void RegisterType();

    void Initialize() override {}
    void Shutdown() override {}
    void Update(float) override {}

    bool active = false;
};

} // namespace Trel
