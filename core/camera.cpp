#include "core/camera.h"

#include "core/angle.h"
#include "core/console_log.h"
#include "core/entity.h"
#include "platform/random.h"

#include <cmath>

namespace Trel {

namespace {
// Half the width of a 16:9 view whose height is 2.
constexpr float wideHalfWidth = 1.7777778f;
constexpr double wideAspect = 1.7777777777777777;
} // namespace

Vector2 ViewExtent(float width, float height) {
    if (!(width > 0.0f) || !(height > 0.0f))
        return {wideHalfWidth, 1.0f};
    const float aspect = width / height;
    if (static_cast<double>(aspect) >= wideAspect)
        return {aspect, 1.0f};
    return {wideHalfWidth, wideHalfWidth * height / width};
}

namespace {
float FiniteOrZero(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// A draw of the shared generator as a fraction of its range, 0 to 1.
float RandomFraction() {
    return static_cast<float>(static_cast<double>(platform::Random()) / 32767.0);
}
} // namespace

void Camera::Update(float dt) {
    const Entity* followed = followTarget.Get();
    // A followed place (or offset) that is not finite would lose the view
    // for good: the camera waits where it is until the place is sound again.
    const Vector2 to = followed ? Vector2{followed->transform.translation.x + offset.x,
                                          followed->transform.translation.y + offset.y}
                                : Vector2{};
    if (followed && std::isfinite(to.x) && std::isfinite(to.y)) {
        transform.translation.x = to.x;
        transform.translation.y = to.y < followFloor ? followFloor : to.y;
    }
    shakeTime += dt;
    if (!(shakeTime < shakeDuration)) {
        intensity = 0.0f;
        shakeOffset = {};
        shakeSize = 0.0f;
        shakeRotation = 0.0f;
        return;
    }
    const float fraction = shakeTime / shakeDuration;
    const float displacement = intensity - fraction * intensity;
    const float sizeAmplitude = sizeIntensity - fraction * sizeIntensity;
    // Half a turn at most: the shake lifts and sways the view but never
    // drops it.
    const float angle = RandomFraction() * 3.14f;
    shakeRotation =
        (RandomFraction() * rotationIntensity - rotationIntensity * 0.5f) * displacement;
    shakeOffset.x = static_cast<float>(std::cos(static_cast<double>(angle))) * displacement;
    shakeOffset.y = static_cast<float>(std::sin(static_cast<double>(angle))) * displacement;
    shakeSize = RandomFraction() * sizeAmplitude - sizeAmplitude * 0.5f;
    // Amplitudes near the floats' end overflow: what the floats cannot hold
    // does not shake, rather than lose the view for the shake's length.
    if (!std::isfinite(shakeRotation))
        shakeRotation = 0.0f;
    if (!std::isfinite(shakeOffset.x) || !std::isfinite(shakeOffset.y))
        shakeOffset = {};
    if (!std::isfinite(size + shakeSize))
        shakeSize = 0.0f;
}

void Camera::Shake(float displacement, float duration, float sizeAmplitude,
                   float rotationAmplitude) {
    intensity = FiniteOrZero(displacement);
    shakeDuration = FiniteOrZero(duration);
    sizeIntensity = FiniteOrZero(sizeAmplitude);
    rotationIntensity = FiniteOrZero(rotationAmplitude);
    shakeTime = 0.0f;
}

void Camera::SetSize(float value) {
    size = value > minimumSize && std::isfinite(value) ? value : minimumSize;
}

void Camera::Pan(float, float, float) {
    ConsoleInfo("Camera::Pan() not implemented yet.", "");
}

void Camera::StopPanning() {
    ConsoleInfo("Camera::StopPanning() not implemented yet.", "");
}

void Camera::Zoom(float, float) {
    ConsoleInfo("Camera::Zoom() not implemented yet.", "");
}

void Camera::StopZooming() {
    ConsoleInfo("Camera::StopZooming() not implemented yet.", "");
}

Transform Camera::GetViewTransform() const {
    Transform view = transform;
    view.translation.x += shakeOffset.x;
    view.translation.y += shakeOffset.y;
    view.rotation = WrapAngleOnce(transform.rotation + shakeRotation);
    // A shake deeper than the size itself would turn the view inside out.
    const float shown = size + shakeSize;
    const float halfSize = (shown > minimumSize ? shown : minimumSize) * 0.5f;
    view.scale = {halfSize, halfSize};
    return view;
}

Vector2 Camera::ScreenToWorld(Vector2 pixel, float width, float height) const {
    // A window without area has no pixels to map; its one point is the
    // view's centre.
    float ndcX = 0.0f;
    float ndcY = 0.0f;
    if (width > 0.0f && height > 0.0f) {
        ndcX = pixel.x * (2.0f / width) - 1.0f;
        ndcY = pixel.y * (-2.0f / height) + 1.0f;
    }
    const Vector2 extent = ViewExtent(width, height);
    Transform view = GetViewTransform();
    const Matrix3 m = view.GetMatrix();
    const float viewX = extent.x * ndcX;
    const float viewY = extent.y * ndcY;
    return {m[0] * viewX + m[1] * viewY + m[2], m[3] * viewX + m[4] * viewY + m[5]};
}

ViewReach Camera::Reach(float width, float height) const {
    const Vector2 extent = ViewExtent(width, height);
    return {transform.translation, extent.x * size * 0.5f, extent.y * size * 0.5f};
}

} // namespace Trel
