#pragma once

namespace Trel {

// One turn as the engine stores it: one float step above the float nearest
// 2π, so that an angle of exactly one turn wraps to zero.
inline constexpr float fullTurn = 6.283186f;

// Brings an angle into [0, fullTurn) with one step each way; an angle more
// than a turn outside stays outside.
inline float WrapAngleOnce(float angle) {
    if (angle < 0.0f)
        angle += fullTurn;
    if (angle >= fullTurn)
        angle -= fullTurn;
    return angle;
}

} // namespace Trel
