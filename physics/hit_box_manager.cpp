#include "physics/hit_box_manager.h"

#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/debug_draw.h"
#include "graphics/graphics_manager.h"
#include "physics/broad_phase.h"
#include "physics/vector_math.h"

#include <algorithm>
#include <cmath>
#include <tuple>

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

Entity* Owning(HitBoxManager& manager) {
    return manager.alive ? manager.owner.Get() : nullptr;
}

// What the tests of every box against every other would queue, in their
// order: each live manager against every other, box by box.
void QueueAllTestOutlines(DebugDraw& draw, ComponentPool<HitBoxManager>& pool) {
    std::vector<Tested> mine;
    for (HitBoxManager& manager : pool) {
        const Entity* entity = Owning(manager);
        if (!entity)
            continue;
        mine.clear();
        for (const HitBox& box : manager.boxes)
            mine.push_back({PlaceHitBox(box, entity->transform), box.kind, CameraOf(*entity)});
        for (HitBoxManager& other : pool) {
            const Entity* otherEntity = Owning(other);
            if (&other == &manager || !otherEntity)
                continue;
            for (const Tested& a : mine) {
                for (const HitBox& box : other.boxes) {
                    QueueTestOutlines(draw, a,
                                      {PlaceHitBox(box, otherEntity->transform), box.kind,
                                       CameraOf(*otherEntity)});
                }
            }
        }
    }
}

// Finds the hits of every live manager's boxes on every other's through the
// broad phase, and gives each manager the hits a test of every pair would
// record, in that test's order: by the other manager's slot, then by its own
// box, then by the other's box, each hit once where it first appears.
class HitSearch {
  public:
    void Run(ComponentPool<HitBoxManager>& pool) {
        Place(pool);
        broadPhase_.FindPairs(bounds_, takesPart_, pairs_);
        found_.clear();
        for (const auto& [p, q] : pairs_) {
            const Placed& a = placed_[p];
            const Placed& b = placed_[q];
            if (a.manager == b.manager || !HitBoxesOverlap(a.box, b.box))
                continue;
            found_.push_back({a.manager, b.manager, a.index, b.index, {b.id, a.kind, b.kind}});
            found_.push_back({b.manager, a.manager, b.index, a.index, {a.id, b.kind, a.kind}});
        }
        std::sort(found_.begin(), found_.end(), [](const Found& x, const Found& y) {
            return std::tie(x.manager, x.other, x.mine, x.theirs) <
                   std::tie(y.manager, y.other, y.mine, y.theirs);
        });
        for (size_t begin = 0; begin < found_.size();) {
            size_t end = begin + 1;
            while (end < found_.size() && found_[end].manager == found_[begin].manager)
                ++end;
            std::vector<HitRecord>& hits = pool[found_[begin].manager].frameHits;
            MarkRepeats(begin, end);
            for (size_t k = begin; k < end; ++k) {
                if (!repeat_[k - begin])
                    hits.emplace_back(found_[k].hit);
            }
            begin = end;
        }
    }

  private:
    struct Placed {
        PlacedHitBox box;
        int32_t kind;
        int32_t id;
        uint32_t manager;
        uint32_t index;
    };
    struct Found {
        uint32_t manager;
        uint32_t other;
        uint32_t mine;
        uint32_t theirs;
        Hit hit;
    };

    // Every box of the live managers; each of them lets go of the hits of
    // the last frame.
    void Place(ComponentPool<HitBoxManager>& pool) {
        placed_.clear();
        bounds_.clear();
        takesPart_.clear();
        for (uint32_t slot = 0; slot < pool.size(); ++slot) {
            HitBoxManager& manager = pool[slot];
            const Entity* entity = Owning(manager);
            if (!entity)
                continue;
            manager.frameHits.clear();
            for (uint32_t k = 0; k < manager.boxes.size(); ++k) {
                const HitBox& box = manager.boxes[k];
                const PlacedHitBox at = PlaceHitBox(box, entity->transform);
                placed_.push_back({at, box.kind, entity->id, slot, k});
                // A circle's box is widened a little: the circle test squares
                // its distances, and its rounding must not find a hit the
                // boxes missed.
                const Vector2 slack =
                    at.shape == HitBox::circle
                        ? (Vector2{std::fabs(at.centre.x), std::fabs(at.centre.y)} + at.half) *
                              1e-6f
                        : Vector2{};
                bounds_.push_back({at.centre - at.half - slack, at.centre + at.half + slack});
                takesPart_.push_back(IsFinite(at));
            }
        }
    }

    // Marks in repeat_ the hits of found_[begin, end) that an earlier one of
    // the range has already given.
    void MarkRepeats(size_t begin, size_t end) {
        order_.resize(end - begin);
        for (uint32_t k = 0; k < order_.size(); ++k)
            order_[k] = k;
        const auto key = [&](uint32_t k) {
            const Hit& hit = found_[begin + k].hit;
            return std::tie(hit.otherId, hit.myKind, hit.otherKind);
        };
        std::stable_sort(order_.begin(), order_.end(),
                         [&](uint32_t x, uint32_t y) { return key(x) < key(y); });
        repeat_.assign(order_.size(), 0);
        for (size_t k = 1; k < order_.size(); ++k)
            repeat_[order_[k]] = key(order_[k]) == key(order_[k - 1]);
    }

    std::vector<Placed> placed_;
    std::vector<BroadPhase::Box> bounds_;
    std::vector<uint8_t> takesPart_;
    std::vector<BroadPhase::Pair> pairs_;
    BroadPhase broadPhase_;
    std::vector<Found> found_;
    std::vector<uint32_t> order_;
    std::vector<uint8_t> repeat_;
};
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

void HitBoxManager::DetectHits() {
    // No script runs here, so the pool and the entities hold still.
    ComponentPool<HitBoxManager>& pool = MutablePool();
    static HitSearch search;
    search.Run(pool);
    // The outlines are queued only while they are drawn: each test of every
    // pair queues them, which no frame of a crowded scene can afford.
    if (game->debugDraw && game->graphics && game->graphics->debugDrawing)
        QueueAllTestOutlines(*game->debugDraw, pool);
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
