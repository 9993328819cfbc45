#include "core/transform.h"

#include "core/angle.h"

#include <cmath>

namespace Trel {

void Transform::ResetPrevious() {
    previousTranslation = translation;
    previousScale = scale;
    previousRotation = rotation;
}

void Transform::SetRotation(float radians) {
    rotation = WrapAngleOnce(radians);
}

void Transform::FollowRotation() {
    // A rotation that is not a number never equals itself and is worked out
    // every time, giving what it always gave.
    if (turnRotation == rotation)
        return;
    // Worked out in double precision, kept as floats.
    const double radians = rotation;
    turnRotation = rotation;
    turnCos = static_cast<float>(std::cos(radians));
    turnSin = static_cast<float>(std::sin(radians));
}

Matrix3 Transform::GetMatrix() {
    FollowRotation();
    const float c = turnCos;
    const float s = turnSin;
    return {scale.x * c, -scale.y * s, translation.x, //
            scale.x * s, scale.y * c,  translation.y, //
            0.0f,        0.0f,         1.0f};
}

Matrix4 Transform::GetMatrix4x4() {
    FollowRotation();
    const float c = turnCos;
    const float s = turnSin;
    return {scale.x * c,   scale.x * s,   0.0f, 0.0f, //
            -scale.y * s,  scale.y * c,   0.0f, 0.0f, //
            0.0f,          0.0f,          1.0f, 0.0f, //
            translation.x, translation.y, 0.0f, 1.0f};
}

} // namespace Trel
