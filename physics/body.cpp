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
    const Contact contact{{}, otherId};
    for (const ContactRecord& record : stepContacts) {
        if (static_cast<const Contact&>(record) == contact)
            return;
    }
    stepContacts.emplace_back(contact);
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
