#include "physics/body.h"

#include "core/angle.h"
#include "core/transform.h"
#include "physics/vector_math.h"

#include <cmath>

namespace Trel {

void Body::SetShape(std::unique_ptr<Shape> bodyShape, Vector2 scale) {
    shape = std::move(bodyShape);
    massData = shape->ComputeMass(density, scale);
}

void Body::RecordContact(int32_t otherId) {
    // The list is emptied by its readers; the ids follow it here.
    if (recordedIds_.size() != stepContacts.size()) {
        recordedIds_.clear();
        for (const ContactRecord& record : stepContacts)
            recordedIds_.insert(record.otherId);
    }
    if (recordedIds_.insert(otherId).second)
        stepContacts.emplace_back(Contact{{}, otherId});
}

void Integrate(Body& body, Transform& transform, float dt) {
    body.onGround = false;
    Vector2 velocity = body.velocity;
    velocity.y -= body.gravityScale * gravity * dt;
    const Vector2 impulse = body.impulse + body.force * dt;
    velocity += impulse;
    const Vector2 translation = transform.translation + velocity * dt;
    const float rotation = transform.rotation + body.angularVelocity * dt;
    body.impulse = {};
    // What the floats cannot hold (a huge time step or push) is not taken:
    // the body keeps its place and motion rather than carry infinities into
    // every later contact.
    if (IsFinite(velocity) && IsFinite(translation)) {
        body.velocity = velocity;
        transform.translation = translation;
    }
    if (std::isfinite(rotation))
        transform.rotation = WrapAngleOnce(rotation);
}

} // namespace Trel
