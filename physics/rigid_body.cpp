/*
 * Runs each entity's rigid body. Its properties read and write the body's own fields, and
 * Initialize builds the body's shape and material once. FixedStep first runs every body's Update,
 * which sends collision events from the contacts the body holds at that point and then moves it.
 * Only after that does StepCollisions give all the bodies to the one shared CollisionStep. CastRay
 * and ClearForces work over the whole pool. The step and its slot list are function-local statics
 * that every call shares.
 */
#include "physics/rigid_body.h"

#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/space.h"
#include "graphics/debug_draw.h"
#include "graphics/sprite.h"
#include "physics/collision_step.h"
#include "physics/vector_math.h"
#include "physics/world_shape.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Trel {

namespace {
// The body's own field of a property.
template <auto member> constexpr auto BodyField() {
    using Value = typename detail::MemberOf<decltype(member)>::Value;
    // The property's address lies inside the component's Body, so script reads and writes reach
    // the body directly. The component must be a RigidBody.
    return Field<Value>{[](Component& component) -> void* {
        return &(static_cast<RigidBody&>(component).body.*member);
    }};
}

// The names are given in start, persist, end order, the order DispatchEventSets receives them in.
const EventNames collisionEvents{"onCollisionStart", "onCollisionPersist", "onCollisionEnd"};

// There is one step for all bodies, built on first use. ClearForces clears it.
CollisionStep& Collisions() {
    static CollisionStep step;
    return step;
}
// The slot list is reused on every step. Slot i stands for pool entry i.
std::vector<StepBody>& StepSlots() {
    static std::vector<StepBody> slots;
    return slots;
}
} // namespace

void RigidBody::RegisterType() {
    Register("RigidBody",
             {
                 {"angularVelocity", PropertyInfo(BodyField<&Body::angularVelocity>(), 0.0f)},
                 {"velocity", PropertyInfo(BodyField<&Body::velocity>(), 0.0f, 0.0f)},
                 {"static", PropertyInfo(BodyField<&Body::isStatic>(), false)},
                 {"rotationLocked", PropertyInfo(BodyField<&Body::rotationLocked>(), false)},
                 {"ghost", PropertyInfo(BodyField<&Body::ghost>(), false)},
                 {"gravityScale", PropertyInfo(BodyField<&Body::gravityScale>(), 1.0f)},
                 {"material", PropertyInfo(FieldOf<&RigidBody::material>(), "")},
                 {"bodyRadius", PropertyInfo(FieldOf<&RigidBody::bodyRadius>(), 0.0f)},
                 {"bodyPoints", PropertyInfo(FieldOf<&RigidBody::bodyPoints>())},
                 {"collisionGroup", PropertyInfo(BodyField<&Body::collisionGroup>(), 0)},
             },
             false);
}

void RigidBody::Initialize() {
    Entity* entity = owner.Get();
    // A name the map lacks, "" too, is stored with the defaults.
    const auto [entry, added] =
        game->resources->materials.try_emplace(material, Material{1.0f, 0.6f, 0.4f});
    // The material's values are copied here once, so later changes to the map do not reach this
    // body.
    body.density = entry->second.density;
    body.restitution = entry->second.restitution;
    body.friction = entry->second.friction;

    const std::string name = entity ? entity->name : std::string();
    std::unique_ptr<Shape> shape;
    // Only a radius of exactly zero makes a polygon. Any other radius, negative included, makes a
    // circle.
    if (bodyRadius == 0.0f) {
        auto polygon = std::make_unique<Polygon>();
        polygon->Set(bodyPoints);
        // This only warns. Set has already been given the whole list.
        if (bodyPoints.size() > Polygon::maxVertices)
            ConsoleWarning("RigidBody::Initialize",
                           "\"" + name + "\" lists " + std::to_string(bodyPoints.size()) +
                               " body points; only the first 32 are used.");
        if (polygon->IsClockwise())
            ConsoleWarning("RigidBody::Initialize",
                           "The body points of \"" + name +
                               "\" run clockwise; list them counter-clockwise, or the body "
                               "collides wrongly.");
        shape = std::move(polygon);
    } else {
        shape = std::make_unique<Circle>(bodyRadius);
    }
    // The entity's scale is taken at this moment. A body without an entity gets unit scale.
    body.SetShape(std::move(shape), entity ? entity->transform.scale : Vector2{1.0f, 1.0f});
    const MassData& mass = body.massData;
    // Default mass data replaces a mass or inertia that is not finite.
    if (!std::isfinite(mass.invMass) || !std::isfinite(mass.invInertia)) {
        ConsoleWarning("RigidBody::Initialize",
                       "\"" + name + "\" has a body of no finite mass; it takes no impulses.");
        body.massData = {};
    }
    // Seeding the settled values gives RejectNonFinite something to fall back on from the first
    // update.
    settledVelocity = body.velocity;
    settledAngularVelocity = body.angularVelocity;
    settledGravityScale = body.gravityScale;
}

void RigidBody::Shutdown() {
    body.shape.reset();
    body.stepContacts.clear();
    contacts.Clear();
    ReleaseScriptObject();
}

// Each value that is not finite goes back to its last settled value. The finite values of a failed
// check are kept but not settled. For example, velocity (NaN, 1) with a finite spin and gravity
// scale restores the velocity and keeps the spin, and nothing is settled.
void RigidBody::RejectNonFinite(const std::string& name) {
    const bool velocity = IsFinite(body.velocity);
    const bool turn = std::isfinite(body.angularVelocity);
    const bool gravityScale = std::isfinite(body.gravityScale);
    if (velocity && turn && gravityScale) {
        settledVelocity = body.velocity;
        settledAngularVelocity = body.angularVelocity;
        settledGravityScale = body.gravityScale;
        return;
    }
    ConsoleWarning("RigidBody::Update",
                   "\"" + name +
                       "\" was given a value that is not a finite number; it is ignored.");
    if (!velocity)
        body.velocity = settledVelocity;
    if (!turn)
        body.angularVelocity = settledAngularVelocity;
    if (!gravityScale)
        body.gravityScale = settledGravityScale;
}

void RigidBody::Update(float dt) {
    Entity* entity = owner.Get();
    // A body that is inactive or in a paused space neither advances its contacts nor moves. Its
    // events pick up where they stopped once it runs again.
    if (!body.active || !alive || !entity || (entity->space && entity->space->paused))
        return;
    // The previous transform is reset before the handlers and the integration move the entity.
    entity->transform.ResetPrevious();
    entity->transform.hasPrevious = true;
    contacts.Advance(body.stepContacts);
    const Handlet<Component> self = cell;
    DispatchEventSets(self, &RigidBody::contacts, collisionEvents);
    // The handlers may have removed this body, and its slot may hold another
    // one now: nothing of it is touched unless its handle still reaches it.
    if (self.Get() != this)
        return;
    // The owner is fetched again because a handler may have destroyed the entity.
    entity = owner.Get();
    // Static bodies still receive their events, but they neither integrate nor get an outline.
    if (!entity || body.isStatic)
        return;
    RejectNonFinite(entity->name);
    Integrate(body, entity->transform, dt);
    QueueOutline(*entity);
}

void RigidBody::QueueOutline(Entity& entity) {
    // The camera is the index of the entity's space.
    if (!game->debugDraw || !body.shape || !entity.space)
        return;
    DebugDraw& draw = *game->debugDraw;
    const int32_t camera = entity.space->index;
    constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
    constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
    WorldShape placed;
    PlaceShape(*body.shape, entity.transform, placed);
    // A circle is drawn as its four extreme points. A polygon is drawn as white vertices joined by
    // black edges, and the modulo closes the last vertex back to the first.
    if (placed.type == ShapeType::Circle) {
        const Vector2 at = placed.centroid;
        const float r = placed.radius;
        for (const Vector2 extreme :
             {Vector2{r, 0.0f}, Vector2{-r, 0.0f}, Vector2{0.0f, r}, Vector2{0.0f, -r}})
            draw.DrawPoint(camera, at.x + extreme.x, at.y + extreme.y, white);
        return;
    }
    for (uint32_t i = 0; i < placed.count; ++i) {
        const Vector2 from = placed.vertices[i];
        const Vector2 to = placed.vertices[(i + 1) % placed.count];
        draw.DrawPoint(camera, from.x, from.y, white);
        draw.DrawLine(camera, from.x, from.y, to.x, to.y, black);
    }
}

void RigidBody::FixedStep(float dt) {
    UpdateAll(dt);
    StepCollisions();
}

void RigidBody::StepCollisions() {
    std::vector<StepBody>& slots = StepSlots();
    // Reset to defaults on every step, so a slot skipped below stays empty.
    slots.assign(Pool().size(), StepBody{});
    // No script runs until the step returns, so the addresses hold.
    ComponentPool<RigidBody>& pool = MutablePool();
    for (size_t i = 0; i < pool.size(); ++i) {
        RigidBody& rigidBody = pool[i];
        Entity* entity = rigidBody.owner.Get();
        if (!rigidBody.alive || !entity || !rigidBody.body.shape)
            continue;
        StepBody& slot = slots[i];
        slot.body = &rigidBody.body;
        slot.transform = &entity->transform;
        slot.entityId = entity->id;
        slot.checkpoint = entity->HasComponent("Checkpoint");
        const bool paused = entity->space && entity->space->paused;
        // In a paused space, active is not recomputed and keeps its last value, and leads stays at
        // its default.
        if (!paused) {
            // A body without a space always counts as active.
            rigidBody.body.active = !entity->space || Sprite::IsOnScreen(*entity->space, *entity);
            slot.leads = rigidBody.body.active;
        }
    }
    Collisions().Run(slots);
}

// Only polygons are tested. The direction is not normalized, so distances scale with its length,
// while their order does not. For example, with origin (0, 0) and direction (1, 0), the across
// axis is (0, 1). A square whose first vertex is (2, -1) and whose y runs from -1 to 1 holds 0
// strictly inside, so its distance is 2.
std::vector<Handlet<Entity>> RigidBody::CastRay(Vector2 origin, Vector2 direction, uint32_t most) {
    // Without a direction the line is no line; a value that is not finite
    // crosses nothing either.
    if (!IsFinite(origin) || !IsFinite(direction) || (direction.x == 0.0f && direction.y == 0.0f))
        return {};
    const Vector2 across{-direction.y, direction.x};
    const float originAcross = Dot(origin, across);
    const float originAlong = Dot(origin, direction);
    struct Hit {
        float distance;
        Handlet<Entity> entity;
    };
    std::vector<Hit> hits;
    WorldShape placed;
    for (RigidBody& rigidBody : MutablePool()) {
        Entity* entity = rigidBody.owner.Get();
        const Shape* shape = rigidBody.body.shape.get();
        if (!rigidBody.alive || !entity || !shape || shape->GetType() != ShapeType::Polygon)
            continue;
        PlaceShape(*shape, entity->transform, placed);
        if (placed.count == 0 || !placed.finite)
            continue;
        // The polygon's extent across the line; the first vertex of the
        // least reach gives the distance.
        Vector2 back = placed.vertices[0];
        float low = Dot(back, across);
        float high = low;
        for (uint32_t i = 1; i < placed.count; ++i) {
            const float reach = Dot(placed.vertices[i], across);
            if (reach < low) {
                low = reach;
                back = placed.vertices[i];
            }
            high = std::max(high, reach);
        }
        // The test is strict, so a line running along an edge or through a vertex misses. A
        // comparison with NaN misses too.
        if (!(low < originAcross && originAcross < high))
            continue;
        const float distance = Dot(back, direction) - originAlong;
        // Polygons at or behind the origin are left out.
        if (distance > 0.0f)
            hits.push_back({distance, entity->cell});
    }
    // The stable sort keeps pool order among equal distances. `most` caps the count, and zero
    // returns nothing.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    std::vector<Handlet<Entity>> entities;
    for (size_t i = 0; i < hits.size() && i < most; ++i)
        entities.push_back(hits[i].entity);
    return entities;
}

// Every pool entry's force is zeroed, dead ones included, and then the shared step is cleared.
void RigidBody::ClearForces(float) {
    for (RigidBody& rigidBody : MutablePool())
        rigidBody.body.force = {};
    Collisions().Clear();
}

} // namespace Trel
