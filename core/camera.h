#pragma once

#include "core/handlet.h"
#include "core/transform.h"
#include "core/vector2.h"

namespace Trel {

class Entity;

// How far the view reaches from its centre, in units of half the camera's
// size: on windows of 16:9 or wider the size is the view's height and the
// width follows the window; on narrower windows the view keeps the 16:9
// width and shows more height. Every user of a camera (the renderer, the
// mouse mapping, on-screen tests) takes its extent from here, so what a
// click or a cull sees is what is drawn. A window without area gets the
// 16:9 extent.
Vector2 ViewExtent(float width, float height);

// How far a camera's view reaches in a window, measured once for testing
// many boxes against it.
struct ViewReach {
    Vector2 centre;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;

    // Whether a box of the given size centred at `centre` may show: a
    // circle test whose radius sums the box's and the view's half extents.
    bool MayShow(Vector2 boxCentre, Vector2 boxSize) const {
        const float dx = boxCentre.x - centre.x;
        const float dy = boxCentre.y - centre.y;
        const float reachX = boxSize.x * 0.5f + halfWidth;
        const float reachY = boxSize.y * 0.5f + halfHeight;
        return dx * dx + dy * dy <= reachX * reachX + reachY * reachY;
    }
};

// A space's view of the world: where it looks (the transform's translation
// and rotation; its own scale is unused), how much it shows, and the shake
// displacement drawn on top.
class Camera {
  public:
    // The smallest size the view shows: a camera never collapses to a point.
    static constexpr float minimumSize = 0.001f;
    // The lowest point a followed entity pulls the view down to.
    static constexpr float followFloor = -5.8f;
    // The shake's rotation amplitude when Shake is not given one.
    static constexpr float defaultRotationIntensity = 0.025f;

    Transform transform;
    // Added to the followed entity's position.
    Vector2 offset;
    Handlet<Entity> followTarget;
    float size = 15.0f;
    Vector2 shakeOffset;
    float shakeSize = 0.0f;
    float rotationIntensity = 0.0f;
    float shakeRotation = 0.0f;
    // The shake's amplitudes at its start; the drawn shake fades from them.
    float intensity = 0.0f;
    float sizeIntensity = 0.0f;
    float shakeTime = 0.0f;
    float shakeDuration = 0.0f;

    // Moves to the followed entity (not to a place that is not finite) and
    // draws this frame's shake. dt is the game's scaled frame time, so a
    // stopped clock holds the shake's fade.
    void Update(float dt);

    // Starts a shake that fades to nothing over `duration` seconds. A value
    // that is not finite counts as 0.
    void Shake(float displacement, float duration, float sizeAmplitude,
               float rotationAmplitude = defaultRotationIntensity);
    // Stores the size, never below minimumSize (nor a value that is not a
    // number).
    void SetSize(float value);

    // Panning and zooming are not built: each only says so on the console.
    void Pan(float x, float y, float seconds);
    void StopPanning();
    void Zoom(float amount, float seconds);
    void StopZooming();

    // The transform the view is drawn with: shaken position and rotation,
    // and half the (shaken) size as scale on both axes.
    Transform GetViewTransform() const;

    // The world point at a client pixel of a width x height window (y down).
    Vector2 ScreenToWorld(Vector2 pixel, float width, float height) const;

    // The view's reach in a width x height window, around the unshaken
    // camera position.
    ViewReach Reach(float width, float height) const;
    // Whether a box of the given size centred at `centre` may show (see
    // ViewReach).
    bool MayShow(Vector2 centre, Vector2 boxSize, float width, float height) const {
        return Reach(width, height).MayShow(centre, boxSize);
    }

    // The run's camera template: built on the first frame, released at
    // shutdown. Its objects hold the camera's address; the space that owns
    // the camera hands them out and keeps them.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();
};

} // namespace Trel
