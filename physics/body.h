#pragma once

#include "core/vector2.h"
#include "physics/contact_record.h"
#include "physics/shape.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Trel {

class Transform;

// Gravity's pull, scaled by each body's gravity scale, in units per second
// squared.
inline constexpr float gravity = 2.5f;

// The simulated state of one rigid body. The body owns its shape alone, so a
// pool that moves or refills its slots never leaves two bodies sharing one.
struct Body {
    // Builds the shape's mass data with the scale of this moment.
    void SetShape(std::unique_ptr<Shape> bodyShape, Vector2 scale);

    MassData massData;
    float density = 1.0f;
    float restitution = 0.6f;
    float friction = 0.4f;
    Vector2 velocity;
    float angularVelocity = 0.0f;
    // A velocity change for the next step, not divided by the mass.
    Vector2 impulse;
    // Acts in every step of the frame it is applied in.
    Vector2 force;
    bool isStatic = false;
    bool rotationLocked = false;
    bool ghost = false;
    float gravityScale = 1.0f;
    int32_t collisionGroup = 0;
    // Set by the step's edge searches when the body lies on or under a level
    // edge, cleared when it next moves.
    bool onGround = false;
    // The on-screen result of the last step that tested the body first.
    bool active = true;
    std::unique_ptr<Shape> shape;
    // What the collision steps recorded since the body's last update, each
    // other entity once, however many steps passed.
    std::vector<ContactRecord> stepContacts;

    // Records a contact with the other entity unless one is recorded
    // already: a body that misses its updates (paused, off screen) would
    // otherwise start one contact several times.
    void RecordContact(int32_t otherId);

  private:
    // Adds the id to recordedIds_; false when it was there.
    bool InsertRecordedId(int32_t otherId);

    // The other ids of stepContacts, for RecordContact's test; made again
    // whenever the list's reader has emptied it. An open table of ids
    // (linear probing, at most half full, emptyId where none), since a pile
    // of bodies records a contact for every pair at every step and a node
    // per id would cost an allocation each.
    static constexpr int64_t emptyId = INT64_MIN;
    std::vector<int64_t> recordedIds_;
    size_t recordedCount_ = 0;
};

// One step of a dynamic body over `dt` (already time-scaled): gravity, the
// force and the pending impulse reach the velocity, the velocity moves the
// transform, and the impulse is spent. The rotation wraps once. A place and
// velocity, or a rotation, that would not be finite keep their old values.
void Integrate(Body& body, Transform& transform, float dt);

} // namespace Trel
