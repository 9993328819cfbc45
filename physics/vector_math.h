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
// Divided by its length; a zero vector stays zero.
inline Vector2 Normalized(Vector2 a) {
    const float length = Length(a);
    if (length == 0.0f)
        return a;
    const float inverse = 1.0f / length;
    return {a.x * inverse, a.y * inverse};
}
inline bool IsFinite(Vector2 a) {
    return std::isfinite(a.x) && std::isfinite(a.y);
}

} // namespace Trel
