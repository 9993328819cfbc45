#pragma once

#include "core/transform.h"
#include "script/value_objects.h"

namespace Trel {

// How a transform object reaches its transform, and the vectors its
// "translation" (key 0) and "scale" (key 1) views show, from one owner. The
// object never keeps the transform's address: its owner may move, or go.
struct TransformSource {
    ViewSource<Transform> transform;
    ViewSource<Vector2> part;
};

// The transform object that `keeper` keeps, bound again to the transform
// `source` finds from `owner`; empty while the run has no transform
// template. Needs an entered context.
v8::Local<v8::Object> TransformObject(Scriptable& keeper, const TransformSource& source,
                                      const ViewTarget& owner);

} // namespace Trel
