#pragma once

#include "core/system_component.h"
#include "core/vector2.h"
#include "physics/body.h"
#include "physics/contact_record.h"
#include "physics/event_sets.h"

#include <string>
#include <vector>

namespace Trel {

// Puts its entity into the simulation: a body whose shape, material and mass
// are fixed when it initialises, moved in every fixed step and pushed by the
// collision step.
class RigidBody : public SystemComponent<RigidBody> {
  public:
    // Registers "RigidBody" with its properties; the body checks its space's
    // pause itself, since its transform's previous state must still follow.
    static void RegisterType();

    // The material's values, then the shape from "bodyRadius" (a circle
    // unless it is exactly 0) or "bodyPoints", and the mass at the entity's
    // present scale.
    void Initialize() override;
    void Shutdown() override;
    // One fixed step of this body; dt is the step the game's time scale
    // leaves of it.
    // It first sends the collision events of the contacts the last
    // collision step recorded, so a handler may remove the body before it
    // moves.
    void Update(float dt) override;

    // The fixed step of the whole pool, scaled: every body moves, then the
    // bodies collide.
    static void FixedStep(float dt);
    static void StepCollisions();
    // After the frame's fixed steps: every slot's force, live or not, goes
    // back to zero.
    static void ClearForces(float dt);

    // The entities whose polygon bodies the line through `origin` along
    // `direction` crosses ahead of the origin, nearest first, at most `most`
    // of them. The distance is that of the polygon's vertex furthest back
    // across the line, so it is not where the line enters the polygon.
    static std::vector<Handlet<Entity>> CastRay(Vector2 origin, Vector2 direction, uint32_t most);

    ScriptTemplate* ObjectTemplate() override { return &scriptTemplate; }
    // The run's body template: built on the first frame, released when the
    // pool is cleared.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

    Body body;
    // The contacts of the last update's sorting, with the script objects
    // their listeners received.
    EventSets<ContactRecord> contacts;
    std::string material;
    float bodyRadius = 0.0f;
    std::vector<Vector2> bodyPoints;
    // What the simulation last left in the values scripts may write; a
    // value that is not finite is put back to it.
    Vector2 settledVelocity;
    float settledAngularVelocity = 0.0f;
    float settledGravityScale = 1.0f;

  private:
    // Reports and undoes values that are not finite; the name is the
    // entity's.
    void RejectNonFinite(const std::string& name);
    // The shape where the step left it, for debug drawing: white points at
    // a circle's four extremes or a polygon's corners, black polygon edges.
    void QueueOutline(Entity& entity);
};

} // namespace Trel
