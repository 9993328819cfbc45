#include "physics/hit_box_manager.h"

#include "core/entity.h"

namespace Trel {

namespace {
const EventNames hitEvents{"onHitStart", "onHitPersist", "onHitEnd"};
} // namespace

void HitBoxManager::RegisterType() {
    Register("HitBoxManager", {}, true);
}

void HitBoxManager::Shutdown() {
    boxes.clear();
    frameHits.clear();
    hits.Clear();
}

void HitBoxManager::AddRectHitBox(int32_t kind, Vector2 offset, float halfWidth, float halfHeight) {
    boxes.push_back({kind, HitBox::rectangle, offset, halfWidth, halfHeight});
}

void HitBoxManager::AddCircleHitBox(int32_t kind, Vector2 offset, float radius) {
    boxes.push_back({kind, HitBox::circle, offset, radius, 0.0f});
}

void HitBoxManager::RecordHit(const Hit& hit) {
    for (const HitRecord& record : frameHits) {
        if (static_cast<const Hit&>(record) == hit)
            return;
    }
    frameHits.emplace_back(hit);
}

void HitBoxManager::DetectHits() {
    // No script runs here, so the pool and the entities hold still.
    std::deque<HitBoxManager>& pool = MutablePool();
    const auto owning = [](HitBoxManager& manager) -> Entity* {
        return manager.alive ? manager.owner.Get() : nullptr;
    };
    std::vector<PlacedHitBox> mine;
    for (HitBoxManager& manager : pool) {
        Entity* entity = owning(manager);
        if (!entity)
            continue;
        manager.frameHits.clear();
        mine.clear();
        for (const HitBox& box : manager.boxes)
            mine.push_back(PlaceHitBox(box, entity->transform));
        for (HitBoxManager& other : pool) {
            Entity* otherEntity = owning(other);
            if (&other == &manager || !otherEntity)
                continue;
            for (size_t a = 0; a < mine.size(); ++a) {
                for (const HitBox& box : other.boxes) {
                    if (HitBoxesOverlap(mine[a], PlaceHitBox(box, otherEntity->transform)))
                        manager.RecordHit({otherEntity->id, manager.boxes[a].kind, box.kind});
                }
            }
        }
    }
}

void HitBoxManager::Update(float) {
    hits.Advance(frameHits);
    DispatchEventSets(cell, &HitBoxManager::hits, hitEvents);
}

void HitBoxManager::UpdateFrame(float dt) {
    DetectHits();
    UpdateAll(dt);
}

} // namespace Trel
