#pragma once

#include "core/transform.h"
#include "core/vector2.h"

namespace Trel {

// How far the view reaches from its centre, in units of half the camera's
// size: on windows of 16:9 or wider the size is the view's height and the
// width follows the window; on narrower windows the view keeps the 16:9
// width and shows more height. Every user of a camera (the renderer, the
// mouse mapping, on-screen tests) takes its extent from here, so what a
// click or a cull sees is what is drawn. A window without area gets the
// 16:9 extent.
Vector2 ViewExtent(float width, float height);

// A space's view of the world: where it looks (the transform's translation
// and rotation; its own scale is unused), how much it shows, and the shake
// displacement drawn on top.
class Camera {
  public:
    // The script object's handle, follow target, offset and the shake's
    // amplitudes and clock join here with the camera's own update.
    Transform transform;
    float size = 15.0f;
    Vector2 shakeOffset;
    float shakeSize = 0.0f;
    float shakeRotation = 0.0f;

    // The transform the view is drawn with: shaken position and rotation,
    // and half the (shaken) size as scale on both axes.
    Transform GetViewTransform() const;

    // The world point at a client pixel of a width x height window (y down).
    Vector2 ScreenToWorld(Vector2 pixel, float width, float height) const;

    // Whether a box of the given size centred at `centre` may show: a
    // circle test whose radius sums the box's and the view's half extents,
    // against the unshaken camera position.
    bool MayShow(Vector2 centre, Vector2 boxSize, float width, float height) const;

    // The run's camera template: built on the first frame, released at
    // shutdown. Its objects hold the camera's address; the space that owns
    // the camera hands them out and keeps them.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();
};

} // namespace Trel
