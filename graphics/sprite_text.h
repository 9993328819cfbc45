#pragma once

#include "core/color.h"
#include "core/system_component.h"

#include <cstdint>
#include <string>

namespace Trel {

// Queues its text at its entity's position every frame while its space runs;
// the renderer decides what of it shows.
class SpriteText : public SystemComponent<SpriteText> {
  public:
    // Registers "SpriteText" with its properties; texts of paused spaces are
    // neither updated nor drawn.
    static void RegisterType();

    void Initialize() override {}
    void Shutdown() override;
    void Update(float dt) override;

    // Creation writes the registered defaults over these: a new sprite text
    // is empty and white.
    std::string text = "Default Text";
    std::string font = "Courier New";
    float size = 12.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    // The colour as last packed for a request, red in the lowest byte.
    uint32_t packedColor = 0;
};

} // namespace Trel
