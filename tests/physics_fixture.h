/*
 * Keeps bodies and their transforms together in a std::deque and steps them the way the game steps
 * its pool. Each Step clears every body's step contacts, integrates the non-static bodies, then
 * passes the collision step a fresh list of slots that point into the entries. Appending to a
 * deque leaves existing elements in place, so the references returned by the Add helpers and the
 * pointers in slots stay valid while more bodies are added.
 */
#pragma once

#include "core/game.h"
#include "core/transform.h"
#include "physics/body.h"
#include "physics/collision_step.h"
#include "physics/vector_math.h"

#include <deque>
#include <memory>
#include <vector>

namespace Trel {

// Bodies with their own transforms, stepped the way the game steps its
// pool: every body integrates, then the collision step runs.
class PhysicsScene {
  public:
    struct Entry {
        Body body;
        Transform transform;
        int32_t id = 0;
        bool leads = true;
        bool checkpoint = false;
    };

    // Corners run counter-clockwise from the bottom-left, so the edges face down, right, up and
    // left in that order.
    static std::vector<Vector2> Box(Vector2 half) {
        return {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    }

    Entry& AddPolygon(const std::vector<Vector2>& points, Vector2 at, Vector2 scale = {1, 1},
                      bool isStatic = false) {
        auto polygon = std::make_unique<Polygon>();
        polygon->Set(points);
        return Add(std::move(polygon), at, scale, isStatic);
    }
    Entry& AddBox(Vector2 half, Vector2 at, bool isStatic = false) {
        return AddPolygon(Box(half), at, {1, 1}, isStatic);
    }
    Entry& AddCircle(float radius, Vector2 at, Vector2 scale = {1, 1}, bool isStatic = false) {
        return Add(std::make_unique<Circle>(radius), at, scale, isStatic);
    }

    std::vector<StepBody> Slots() {
        std::vector<StepBody> slots;
        for (Entry& e : entries)
            slots.push_back({&e.body, &e.transform, e.id, e.leads, e.checkpoint});
        return slots;
    }

    void Step(float dt = fixedStep) {
        for (Entry& e : entries) {
            e.body.stepContacts.clear();
            if (!e.body.isStatic)
                Integrate(e.body, e.transform, dt);
        }
        // Slots are rebuilt on every step, so bodies added between steps take part in the next
        // one.
        const std::vector<StepBody> slots = Slots();
        step.Run(slots);
    }

    std::deque<Entry> entries;
    CollisionStep step;

  private:
    Entry& Add(std::unique_ptr<Shape> shape, Vector2 at, Vector2 scale, bool isStatic) {
        Entry& e = entries.emplace_back();
        // The id is the entry's index, so ids start at 0 and stay unique as long as entries are
        // only appended.
        e.id = static_cast<int32_t>(entries.size() - 1);
        e.transform.translation = at;
        e.transform.scale = scale;
        e.body.isStatic = isStatic;
        // The shape gets the scale as well as the transform.
        e.body.SetShape(std::move(shape), scale);
        return e;
    }
};

} // namespace Trel
