#include "physics/body.h"

#include "core/angle.h"
#include "core/transform.h"
#include "physics/vector_math.h"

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
    body.velocity.y -= body.gravityScale * gravity * dt;
    body.impulse += body.force * dt;
    body.velocity += body.impulse;
    transform.translation += body.velocity * dt;
    transform.rotation = WrapAngleOnce(transform.rotation + body.angularVelocity * dt);
    body.impulse = {};
}

} // namespace Trel
