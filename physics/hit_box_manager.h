#pragma once

#include "core/system_component.h"
#include "physics/event_sets.h"
#include "physics/hit_box.h"
#include "physics/hit_record.h"

#include <vector>

namespace Trel {

// Holds its entity's current hit boxes, which only the entity's animator
// sets, frame by frame, and turns the hits found on them into the entity's
// "onHitStart", "onHitPersist" and "onHitEnd" in the frame they are found.
class HitBoxManager : public SystemComponent<HitBoxManager> {
  public:
    // Registers "HitBoxManager", without properties, as a type that stands
    // still in a paused space: it sends no hit events there, though the
    // others' boxes still hit its own.
    static void RegisterType();

    void Initialize() override {}
    void Shutdown() override;
    // Sorts this frame's hits against the last update's and sends their
    // events.
    void Update(float dt) override;

    // The frame's work of the whole pool: the boxes of every live manager,
    // paused ones included, are tested against those of every other, then
    // the managers of running spaces send their events.
    static void UpdateFrame(float dt);
    static void DetectHits();

    void AddRectHitBox(int32_t kind, Vector2 offset, float halfWidth, float halfHeight);
    void AddCircleHitBox(int32_t kind, Vector2 offset, float radius);
    void ClearHitBoxes() { boxes.clear(); }

    // In the order they were added.
    std::vector<HitBox> boxes;
    // What the last DetectHits found.
    std::vector<HitRecord> frameHits;
    // The hits of the last update's sorting, with the script objects their
    // listeners received.
    EventSets<HitRecord> hits;
};

} // namespace Trel
