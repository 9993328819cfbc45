#pragma once

#include "core/vector2.h"

#include <cmath>

namespace Trel {

// The vector arithmetic of the simulation, in single precision.
inline Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vector2 operator-(Vector2 a) {
    return {-a.x, -a.y};
}
inline Vector2 operator*(Vector2 a, float s) {
    return {a.x * s, a.y * s};
}
// Component by component, as a scale applies.
inline Vector2 operator*(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
inline Vector2& operator+=(Vector2& a, Vector2 b) {
    return a = a + b;
}
inline Vector2& operator-=(Vector2& a, Vector2 b) {
    return a = a - b;
}

inline float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}
// A scalar turn rate crossed with an offset: the point's velocity.
inline Vector2 Cross(float w, Vector2 r) {
    return {-w * r.y, w * r.x};
}
inline float Length(Vector2 a) {
    return std::sqrt(Dot(a, a));
}
// Divided by its length; a zero vector stays zero. The length is taken in
// double, where the squares of floats neither overflow (an edge longer than
// about 1e19) nor vanish (one shorter than about 1e-19).
inline Vector2 Normalized(Vector2 a) {
    const double x = a.x;
    const double y = a.y;
    const double length = std::sqrt(x * x + y * y);
    if (length == 0.0)
        return a;
    return {static_cast<float>(x / length), static_cast<float>(y / length)};
}
inline bool IsFinite(Vector2 a) {
    return std::isfinite(a.x) && std::isfinite(a.y);
}

} // namespace Trel
