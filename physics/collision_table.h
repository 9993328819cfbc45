#pragma once

#include <array>
#include <cstdint>

namespace Trel {

// What the collision step does with a pair of bodies, by their groups. Any
// value a script stores outside these acts as Resolve.
enum CollisionState : int32_t {
    Resolve = 0,    // test, record contacts, resolve
    Ignore = 1,     // never test
    ReportOnly = 2, // test and record contacts, never resolve
};

constexpr int collisionGroups = 16;

// Entry [first body's group][second body's group]. Only scripts write it and
// nothing resets it, so it holds across restarts and level changes.
inline std::array<std::array<int32_t, collisionGroups>, collisionGroups> collisionTable{};

} // namespace Trel
