/*
 * Maps a camera to the window and world: ViewExtent sizes the view from the window,
 * GetViewTransform adds the shake, ScreenToWorld chains both, and MayShow culls with the unshaken
 * view.
 */
#include "graphics/camera.h"

#include "core/angle.h"

namespace Trel {

namespace {
// Half the width of a 16:9 view whose height is 2.
constexpr float wideHalfWidth = 1.7777778f;
// Compared in double: the float aspect of an exact 16:9 window, such as 1920 by 1080, rounds just
// above this and takes the wide branch.
constexpr double wideAspect = 1.7777777777777777;
} // namespace

Vector2 ViewExtent(float width, float height) {
    if (!(width > 0.0f) || !(height > 0.0f))
        return {wideHalfWidth, 1.0f};
    const float aspect = width / height;
    if (static_cast<double>(aspect) >= wideAspect)
        return {aspect, 1.0f};
    // Example: 1024 by 768 gives {1.7778, 1.3333}.
    return {wideHalfWidth, wideHalfWidth * height / width};
}

Transform Camera::GetViewTransform() const {
    Transform view = transform;
    view.translation.x += shakeOffset.x;
    view.translation.y += shakeOffset.y;
    view.rotation = WrapAngleOnce(transform.rotation + shakeRotation);
    const float halfSize = (size + shakeSize) * 0.5f;
    view.scale = {halfSize, halfSize};
    return view;
}

Vector2 Camera::ScreenToWorld(Vector2 pixel, float width, float height) const {
    // A window without area has no pixels to map; its one point is the
    // view's centre.
    float ndcX = 0.0f;
    float ndcY = 0.0f;
    if (width > 0.0f && height > 0.0f) {
        // Pixel (0, 0) maps to (-1, 1) and (width, height) to (1, -1); y flips because pixels run
        // down.
        ndcX = pixel.x * (2.0f / width) - 1.0f;
        ndcY = pixel.y * (-2.0f / height) + 1.0f;
    }
    const Vector2 extent = ViewExtent(width, height);
    Transform view = GetViewTransform();
    const Matrix3& m = view.GetMatrix();
    const float viewX = extent.x * ndcX;
    const float viewY = extent.y * ndcY;
    return {m[0] * viewX + m[1] * viewY + m[2], m[3] * viewX + m[4] * viewY + m[5]};
}

bool Camera::MayShow(Vector2 centre, Vector2 boxSize, float width, float height) const {
    const Vector2 extent = ViewExtent(width, height);
    const float halfWidth = extent.x * size * 0.5f;
    const float halfHeight = extent.y * size * 0.5f;
    const float dx = centre.x - transform.translation.x;
    const float dy = centre.y - transform.translation.y;
    const float reachX = boxSize.x * 0.5f + halfWidth;
    const float reachY = boxSize.y * 0.5f + halfHeight;
    // Squared lengths avoid a root; example: size 15 on a 16:9 window reaches 13.33 by 7.5 beyond
    // the box's half size.
    return dx * dx + dy * dy <= reachX * reachX + reachY * reachY;
}

} // namespace Trel
