#include "core/transform.h"

#include "core/angle.h"

#include <cmath>

namespace Trel {

namespace {
bool Differs(const Transform::MatrixKey& key, const Transform& transform) {
    return key.translation.x != transform.translation.x ||
           key.translation.y != transform.translation.y || key.scale.x != transform.scale.x ||
           key.scale.y != transform.scale.y || key.rotation != transform.rotation;
}

Transform::MatrixKey KeyOf(const Transform& transform) {
    return {transform.translation, transform.scale, transform.rotation};
}

// Worked out in double precision, kept as floats.
struct Turn {
    explicit Turn(float radians)
        : c(static_cast<float>(std::cos(static_cast<double>(radians)))),
          s(static_cast<float>(std::sin(static_cast<double>(radians)))) {}
    float c;
    float s;
};
} // namespace

void Transform::ResetPrevious() {
    previousTranslation = translation;
    previousScale = scale;
    previousRotation = rotation;
}

void Transform::SetRotation(float radians) {
    rotation = WrapAngleOnce(radians);
}

const Matrix3& Transform::GetMatrix() {
    if (Differs(matrix3Key, *this)) {
        const auto [c, s] = Turn(rotation);
        matrix3 = {scale.x * c, -scale.y * s, translation.x, //
                   scale.x * s, scale.y * c,  translation.y, //
                   0.0f,        0.0f,         1.0f};
        matrix3Key = KeyOf(*this);
    }
    return matrix3;
}

const Matrix4& Transform::GetMatrix4x4() {
    if (Differs(matrix4Key, *this)) {
        const auto [c, s] = Turn(rotation);
        matrix4 = {scale.x * c,   scale.x * s,   0.0f, 0.0f, //
                   -scale.y * s,  scale.y * c,   0.0f, 0.0f, //
                   0.0f,          0.0f,          1.0f, 0.0f, //
                   translation.x, translation.y, 0.0f, 1.0f};
        matrix4Key = KeyOf(*this);
    }
    return matrix4;
}

} // namespace Trel
