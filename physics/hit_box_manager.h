#pragma once

#include "core/system_component.h"
#include "physics/hit_box.h"

#include <vector>

namespace Trel {

// Holds its entity's current hit boxes, which only the entity's animator
// sets, frame by frame.
class HitBoxManager : public SystemComponent<HitBoxManager> {
  public:
    // Registers "HitBoxManager", without properties.
    static void RegisterType();

    void Initialize() override {}
    void Shutdown() override { boxes.clear(); }
    // Not run yet: the pool has no place in the game update until the boxes
    // are tested against each other.
    void Update(float) override {}

    void AddRectHitBox(int32_t kind, Vector2 offset, float halfWidth, float halfHeight);
    void AddCircleHitBox(int32_t kind, Vector2 offset, float radius);
    void ClearHitBoxes() { boxes.clear(); }

    // In the order they were added.
    std::vector<HitBox> boxes;
};

} // namespace Trel
