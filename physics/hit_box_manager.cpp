#include "physics/hit_box_manager.h"

namespace Trel {

void HitBoxManager::RegisterType() {
    Register("HitBoxManager", {}, false);
}

void HitBoxManager::AddRectHitBox(int32_t kind, Vector2 offset, float halfWidth, float halfHeight) {
    boxes.push_back({kind, HitBox::rectangle, offset, halfWidth, halfHeight});
}

void HitBoxManager::AddCircleHitBox(int32_t kind, Vector2 offset, float radius) {
    boxes.push_back({kind, HitBox::circle, offset, radius, 0.0f});
}

} // namespace Trel
