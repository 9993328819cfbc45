/*
 * An RGBA colour of four floats, compared member by member.
 */
#pragma once

namespace Trel {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    bool operator==(const Color&) const = default;
};

} // namespace Trel
