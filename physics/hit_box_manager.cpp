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

// The distinct pairs of kinds that one manager's boxes meet on another's,
// in the order they first meet.
class KindPairs {
  public:
    struct Entry {
        int32_t mine;
        int32_t theirs;
    };

    void Clear() {
        entries.clear();
        // A new stamp empties the index; the rare wrap really empties it.
        if (++stamp_ == 0) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
            stamp_ = 1;
        }
    }

    void Note(int32_t mine, int32_t theirs) {
        if (Seen(mine, theirs))
            return;
        entries.push_back({mine, theirs});
        if (entries.size() > linearLimit)
            Index(static_cast<uint32_t>(entries.size() - 1));
    }

    std::vector<Entry> entries;

  private:
    struct Slot {
        uint32_t stamp = 0;
        uint32_t entry = 0;
    };
    // Few kinds are usual and read fastest in a row; hostile data may give
    // thousands, which an index keeps from costing their square.
    static constexpr size_t linearLimit = 8;

    size_t Home(Entry entry) const {
        const uint64_t key =
            uint64_t{static_cast<uint32_t>(entry.mine)} << 32 | static_cast<uint32_t>(entry.theirs);
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & (slots_.size() - 1);
    }

    bool Seen(int32_t mine, int32_t theirs) const {
        if (entries.size() <= linearLimit) {
            for (const Entry& entry : entries) {
                if (entry.mine == mine && entry.theirs == theirs)
                    return true;
            }
            return false;
        }
        for (size_t at = Home({mine, theirs});; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.stamp != stamp_)
                return false;
            const Entry& entry = entries[slot.entry];
            if (entry.mine == mine && entry.theirs == theirs)
                return true;
        }
    }

    // Enters entry `added` in the index, and the earlier ones when the
    // index is new to this meeting or grows, at half full.
    void Index(uint32_t added) {
        uint32_t from = added;
        if (entries.size() * 2 > slots_.size()) {
            slots_.assign(std::max<size_t>(64, slots_.size() * 2), Slot{});
            from = 0;
        } else if (added == linearLimit) {
            from = 0;
        }
        for (uint32_t k = from; k <= added; ++k) {
            size_t at = Home(entries[k]);
            while (slots_[at].stamp == stamp_)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = {stamp_, k};
        }
    }

    std::vector<Slot> slots_;
    uint32_t stamp_ = 0;
};

// Finds the hits of every live manager's boxes on every other's, and gives
// each manager the hits a test of every pair would record, in that test's
// order: by the other manager's slot, then by its own box, then by the
// other's box, each hit once where it first appears. The broad phase names
// the managers whose boxes may meet, and only their boxes are tested. Nothing
// is kept per pair of boxes, so a pile costs what the test of every pair
// costs.
class HitSearch {
  public:
    void Run(ComponentPool<HitBoxManager>& pool) {
        Place(pool);
        broadPhase_.GroupBoxes(bounds_, takesPart_, starts_);
        for (uint32_t mine = 0; mine < managers_.size(); ++mine) {
            broadPhase_.FindGroupsMeeting(mine, others_);
            // Emptied only now, so that the memory of the last frame's hits
            // is still at hand for this frame's.
            std::vector<HitRecord>& hits = pool[managers_[mine].slot].frameHits;
            hits.clear();
            for (const uint32_t theirs : others_) {
                kinds_.Clear();
                // A box that is not finite meets nothing.
                for (uint32_t a = starts_[mine]; a < starts_[mine + 1]; ++a) {
                    if (!takesPart_[a])
                        continue;
                    for (uint32_t b = starts_[theirs]; b < starts_[theirs + 1]; ++b) {
                        if (takesPart_[b] && FiniteHitBoxesOverlap(placed_[a].box, placed_[b].box))
                            kinds_.Note(placed_[a].kind, placed_[b].kind);
                    }
                }
                for (const KindPairs::Entry& entry : kinds_.entries)
                    hits.emplace_back(Hit{managers_[theirs].id, entry.mine, entry.theirs});
            }
        }
    }

  private:
    struct Placed {
        PlacedHitBox box;
        int32_t kind;
    };
    struct Manager {
        uint32_t slot;
        int32_t id;
    };

    // Every box of the live managers, manager by manager.
    void Place(ComponentPool<HitBoxManager>& pool) {
        placed_.clear();
        bounds_.clear();
        takesPart_.clear();
        managers_.clear();
        starts_.assign(1, 0);
        for (uint32_t slot = 0; slot < pool.size(); ++slot) {
            const Entity* entity = Owning(pool[slot]);
            if (!entity)
                continue;
            managers_.push_back({slot, entity->id});
            for (const HitBox& box : pool[slot].boxes) {
                const PlacedHitBox at = PlaceHitBox(box, entity->transform);
                placed_.push_back({at, box.kind});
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
            starts_.push_back(static_cast<uint32_t>(placed_.size()));
        }
    }

    std::vector<Placed> placed_;
    std::vector<BroadPhase::Box> bounds_;
    std::vector<uint8_t> takesPart_;
    std::vector<Manager> managers_;
    // Where each live manager's boxes start in placed_, and where the last
    // one's end.
    std::vector<uint32_t> starts_;
    BroadPhase broadPhase_;
    std::vector<uint32_t> others_;
    KindPairs kinds_;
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
