// The collision step against Box2D 2.4 on the same scene: boxes dropped in
// rows into a container, gravity -2.5, restitution 0.6, friction 0.4, no
// sleeping. Each iteration is one fixed step (integration and collisions).
// The scene settles for ten seconds before timing starts: the taller piles
// here slump into a heap after about five, and a measure that began before
// would time a scene whose contacts multiply as the iterations go on.
// "manifolds" counts the touching pairs at the end.
#include "core/transform.h"
#include "physics/body.h"
#include "physics/collision_step.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr float step = 1.0f / 60.0f;
constexpr int settleSteps = 600;
constexpr float boxHalf = 0.5f;

struct Placement {
    float x;
    float y;
    float halfWidth;
    float halfHeight;
    bool isStatic;
};

// A floor and two walls, then the boxes in rows a little apart.
std::vector<Placement> Scene(int64_t boxes) {
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxes))));
    const float width = static_cast<float>(columns) * 1.2f + 2.0f;
    std::vector<Placement> scene = {
        {0, -0.5f, width * 0.5f + 1, 0.5f, true},
        {-width * 0.5f - 0.5f, 50, 0.5f, 50, true},
        {width * 0.5f + 0.5f, 50, 0.5f, 50, true},
    };
    for (int64_t i = 0; i < boxes; ++i) {
        const float column = static_cast<float>(i % columns);
        const float row = static_cast<float>(i / columns);
        scene.push_back(
            {-width * 0.5f + 1.6f + column * 1.2f, 0.6f + row * 1.1f, boxHalf, boxHalf, false});
    }
    return scene;
}

struct TrelWorld {
    struct Entry {
        Trel::Body body;
        Trel::Transform transform;
    };

    explicit TrelWorld(const std::vector<Placement>& scene) {
        for (const Placement& p : scene) {
            Entry& e = entries.emplace_back();
            e.transform.translation = {p.x, p.y};
            e.body.isStatic = p.isStatic;
            auto box = std::make_unique<Trel::Polygon>();
            box->Set({{-p.halfWidth, -p.halfHeight},
                      {p.halfWidth, -p.halfHeight},
                      {p.halfWidth, p.halfHeight},
                      {-p.halfWidth, p.halfHeight}});
            e.body.SetShape(std::move(box), {1, 1});
            slots.push_back(
                {&e.body, &e.transform, static_cast<int32_t>(slots.size()), true, false});
        }
    }

    void Step() {
        for (Entry& e : entries) {
            e.body.stepContacts.clear();
            if (!e.body.isStatic)
                Trel::Integrate(e.body, e.transform, step);
        }
        collisions.Run(slots);
    }

    int Manifolds() const { return static_cast<int>(collisions.Manifolds().size()); }

    std::deque<Entry> entries;
    std::vector<Trel::StepBody> slots;
    Trel::CollisionStep collisions;
};

struct Box2DWorld {
    explicit Box2DWorld(const std::vector<Placement>& scene) : world(b2Vec2(0, -2.5f)) {
        world.SetAllowSleeping(false);
        for (const Placement& p : scene) {
            b2BodyDef def;
            def.type = p.isStatic ? b2_staticBody : b2_dynamicBody;
            def.position.Set(p.x, p.y);
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(p.halfWidth, p.halfHeight);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1;
            fixture.friction = 0.4f;
            fixture.restitution = 0.6f;
            body->CreateFixture(&fixture);
        }
    }

    void Step() { world.Step(step, 8, 3); }

    int Manifolds() {
        int touching = 0;
        for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
            touching += contact->IsTouching() ? 1 : 0;
        return touching;
    }

    b2World world;
};

template <class World> void StepScene(benchmark::State& state) {
    World world(Scene(state.range(0)));
    for (int i = 0; i < settleSteps; ++i)
        world.Step();
    for (auto _ : state)
        world.Step();
    state.counters["manifolds"] = world.Manifolds();
    state.SetComplexityN(state.range(0));
}

void BM_CollisionStep(benchmark::State& state) {
    StepScene<TrelWorld>(state);
}
void BM_Box2DStep(benchmark::State& state) {
    StepScene<Box2DWorld>(state);
}

BENCHMARK(BM_CollisionStep)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1600)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_Box2DStep)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
