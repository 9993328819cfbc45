#include "physics/hit_box_manager.h"

#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/debug_draw.h"

namespace Trel {

namespace {
const EventNames hitEvents{"onHitStart", "onHitPersist", "onHitEnd"};

// A box as one side of a test sees it.
struct Tested {
    PlacedHitBox placed;
    int32_t kind;
    int32_t camera;
};

Color HitBoxColour(int32_t kind) {
    switch (kind) {
    case 1:
        return {0.0f, 1.0f, 0.0f, 1.0f};
    case 2:
        return {1.0f, 0.0f, 0.0f, 1.0f};
    case 3:
        return {0.0f, 0.0f, 1.0f, 1.0f};
    default:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

void Outline(DebugDraw& draw, const PlacedHitBox& box, int32_t kind, int32_t camera) {
    draw.DrawBox(0.0f, camera, box.centre.x, box.centre.y, box.half.x * 2.0f, box.half.y * 2.0f,
                 HitBoxColour(kind));
}

// A circle's four extremes.
void Mark(DebugDraw& draw, const PlacedHitBox& circle, int32_t kind, int32_t camera) {
    const Vector2 at = circle.centre;
    const float r = circle.half.x;
    for (const Vector2 extreme :
         {Vector2{r, 0.0f}, Vector2{-r, 0.0f}, Vector2{0.0f, r}, Vector2{0.0f, -r}})
        draw.DrawPoint(camera, at.x + extreme.x, at.y + extreme.y, HitBoxColour(kind));
}

// What a test of box a against box b shows: a rectangle is outlined at
// every test, through the camera of a's space when both are rectangles; a
// circle shows its extremes only against a rectangle.
void QueueTestOutlines(DebugDraw& draw, const Tested& a, const Tested& b) {
    const bool aRect = a.placed.shape == HitBox::rectangle;
    const bool bRect = b.placed.shape == HitBox::rectangle;
    if (aRect && bRect) {
        Outline(draw, a.placed, a.kind, a.camera);
        Outline(draw, b.placed, b.kind, a.camera);
    } else if (aRect || bRect) {
        const Tested& rect = aRect ? a : b;
        const Tested& circle = aRect ? b : a;
        Outline(draw, rect.placed, rect.kind, rect.camera);
        Mark(draw, circle.placed, circle.kind, circle.camera);
    }
}

int32_t CameraOf(const Entity& entity) {
    return entity.space ? entity.space->index : 0;
}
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
    ComponentPool<HitBoxManager>& pool = MutablePool();
    const auto owning = [](HitBoxManager& manager) -> Entity* {
        return manager.alive ? manager.owner.Get() : nullptr;
    };
    DebugDraw* draw = game->debugDraw.get();
    std::vector<Tested> mine;
    for (HitBoxManager& manager : pool) {
        Entity* entity = owning(manager);
        if (!entity)
            continue;
        manager.frameHits.clear();
        mine.clear();
        for (const HitBox& box : manager.boxes)
            mine.push_back({PlaceHitBox(box, entity->transform), box.kind, CameraOf(*entity)});
        for (HitBoxManager& other : pool) {
            Entity* otherEntity = owning(other);
            if (&other == &manager || !otherEntity)
                continue;
            for (const Tested& a : mine) {
                for (const HitBox& box : other.boxes) {
                    const Tested b{PlaceHitBox(box, otherEntity->transform), box.kind,
                                   CameraOf(*otherEntity)};
                    if (draw)
                        QueueTestOutlines(*draw, a, b);
                    if (HitBoxesOverlap(a.placed, b.placed))
                        manager.RecordHit({otherEntity->id, a.kind, b.kind});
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
