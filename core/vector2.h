/*
 * A two-float vector whose equality compares x and y exactly.
 */
#pragma once

namespace Trel {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const Vector2&) const = default;
};

} // namespace Trel
