#include "physics/body.h"

#include "core/angle.h"
#include "core/transform.h"
#include "physics/vector_math.h"

#include <algorithm>
#include <cmath>

namespace Trel {

void Body::SetShape(std::unique_ptr<Shape> bodyShape, Vector2 scale) {
    shape = std::move(bodyShape);
    massData = shape->ComputeMass(density, scale);
}

void Body::RecordContact(int32_t otherId) {
    // The list is emptied by its readers; the ids follow it here.
    if (recordedCount_ != stepContacts.size()) {
        std::fill(recordedIds_.begin(), recordedIds_.end(), emptyId);
        recordedCount_ = 0;
        for (const ContactRecord& record : stepContacts)
            InsertRecordedId(record.otherId);
    }
    if (InsertRecordedId(otherId))
        stepContacts.emplace_back(Contact{{}, otherId});
}

bool Body::InsertRecordedId(int32_t otherId) {
    if (2 * (recordedCount_ + 1) > recordedIds_.size()) {
        std::vector<int64_t> old(std::max<size_t>(16, 2 * recordedIds_.size()), emptyId);
        old.swap(recordedIds_);
        recordedCount_ = 0;
        for (const int64_t id : old) {
            if (id != emptyId)
                InsertRecordedId(static_cast<int32_t>(id));
        }
    }
    const size_t mask = recordedIds_.size() - 1;
    // Ids are mostly consecutive: a multiplicative hash spreads them.
    for (size_t at = (static_cast<uint32_t>(otherId) * 2654435761u) & mask;; at = (at + 1) & mask) {
        if (recordedIds_[at] == otherId)
            return false;
        if (recordedIds_[at] == emptyId) {
            recordedIds_[at] = otherId;
            ++recordedCount_;
            return true;
        }
    }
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
