#pragma once

#include "core/scriptable.h"
#include "core/vector2.h"

#include <array>

namespace Trel {

using Matrix3 = std::array<float, 9>;  // row by row; points in column form
using Matrix4 = std::array<float, 16>; // row by row; points in row form

// Places an object in the world: translation, scale and rotation (radians),
// and the previous physics state sprites interpolate from. Small enough that
// an entity's transform fills one cache line of a dense array (see
// core/transform_slots.h): the matrices are built when asked for, from a
// cosine and sine kept until the rotation changes.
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

    // The rotation the turn below was worked out for.
    float turnRotation = 0.0f;
    float turnCos = 1.0f;
    float turnSin = 0.0f;

    // The previous state becomes the current one: nothing interpolates from
    // where the object was before it was placed.
    void ResetPrevious();

    // Stores the rotation wrapped once into [0, one turn).
    void SetRotation(float radians);

    Matrix3 GetMatrix();
    Matrix4 GetMatrix4x4();

    // The run's transform template: built on the first frame, released at
    // shutdown.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

  private:
    // Brings the cosine and sine up to the rotation.
    void FollowRotation();
};

} // namespace Trel
