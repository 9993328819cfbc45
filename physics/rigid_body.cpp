#include "physics/rigid_body.h"

#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/debug_draw.h"
#include "physics/collision_step.h"
#include "physics/vector_math.h"
#include "physics/world_shape.h"

#include <cmath>
#include <memory>

namespace Trel {

namespace {
// The body's own field of a property.
template <auto member> constexpr auto BodyField() {
    using Value = typename detail::MemberOf<decltype(member)>::Value;
    return Field<Value>{[](Component& component) -> void* {
        return &(static_cast<RigidBody&>(component).body.*member);
    }};
}

CollisionStep& Collisions() {
    static CollisionStep step;
    return step;
}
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
        game->resources.materials.try_emplace(material, Material{1.0f, 0.6f, 0.4f});
    body.density = entry->second.density;
    body.restitution = entry->second.restitution;
    body.friction = entry->second.friction;

    const std::string name = entity ? entity->name : std::string();
    std::unique_ptr<Shape> shape;
    if (bodyRadius == 0.0f) {
        auto polygon = std::make_unique<Polygon>();
        polygon->Set(bodyPoints);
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
    body.SetShape(std::move(shape), entity ? entity->transform.scale : Vector2{1.0f, 1.0f});
    const MassData& mass = body.massData;
    if (!std::isfinite(mass.invMass) || !std::isfinite(mass.invInertia)) {
        ConsoleWarning("RigidBody::Initialize",
                       "\"" + name + "\" has a body of no finite mass; it takes no impulses.");
        body.massData = {};
    }
    settledVelocity = body.velocity;
    settledAngularVelocity = body.angularVelocity;
    settledGravityScale = body.gravityScale;
}

void RigidBody::Shutdown() {
    body.shape.reset();
    ReleaseScriptObject();
}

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
    const float scaled = dt * game->timeScale;
    Entity* entity = owner.Get();
    if (!body.active || !alive || !entity || (entity->space && entity->space->paused))
        return;
    entity->transform.ResetPrevious();
    entity->transform.hasPrevious = true;
    // The collision events are built from these records here; until then
    // they are spent.
    body.stepContacts.clear();
    if (body.isStatic)
        return;
    RejectNonFinite(entity->name);
    Integrate(body, entity->transform, scaled);
    QueueOutline(*entity);
}

void RigidBody::QueueOutline(Entity& entity) {
    if (!game->debugDraw || !body.shape || !entity.space)
        return;
    DebugDraw& draw = *game->debugDraw;
    const int32_t camera = entity.space->index;
    constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
    constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
    WorldShape placed;
    PlaceShape(*body.shape, entity.transform, placed);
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
    slots.assign(Pool().size(), StepBody{});
    // No script runs until the step returns, so the addresses hold.
    std::deque<RigidBody>& pool = MutablePool();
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
        if (!paused) {
            rigidBody.body.active = !entity->space || entity->space->IsOnScreen(*entity);
            slot.leads = rigidBody.body.active;
        }
    }
    Collisions().Run(slots);
}

void RigidBody::ClearForces(float) {
    for (RigidBody& rigidBody : MutablePool())
        rigidBody.body.force = {};
    Collisions().Clear();
}

} // namespace Trel
