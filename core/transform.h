#pragma once

#include "core/scriptable.h"
#include "core/vector2.h"

#include <array>

namespace Trel {

using Matrix3 = std::array<float, 9>;  // row by row; points in column form
using Matrix4 = std::array<float, 16>; // row by row; points in row form

// Places an object in the world: translation, scale and rotation (radians),
// the previous physics state sprites interpolate from, and two world matrices
// rebuilt only when a value changed.
class Transform {
  public:
    // Scripts reach a transform through its owner (see
    // script/transform_object.h), which keeps the transform's script object:
    // a transform is copied freely, and a copy must not share or drop it.

    Vector2 translation;
    Vector2 scale{1.0f, 1.0f};
    bool hasPrevious = false;
    Vector2 previousTranslation;
    Vector2 previousScale{1.0f, 1.0f};
    float previousRotation = 0.0f;
    float rotation = 0.0f;

    // The values a cached matrix was built from.
    struct MatrixKey {
        Vector2 translation;
        Vector2 scale{1.0f, 1.0f};
        float rotation = 0.0f;
    };
    MatrixKey matrix4Key;
    Matrix4 matrix4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    MatrixKey matrix3Key;
    Matrix3 matrix3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // The previous state becomes the current one: nothing interpolates from
    // where the object was before it was placed.
    void ResetPrevious();

    // Stores the rotation wrapped once into [0, one turn).
    void SetRotation(float radians);

    const Matrix3& GetMatrix();
    const Matrix4& GetMatrix4x4();

    // The run's transform template: built on the first frame, released at
    // shutdown.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();
};

} // namespace Trel
