#pragma once

#include "core/vector2.h"
#include "physics/body.h"
#include "physics/manifold.h"

#include <array>

namespace Trel {

class Transform;

// One body of a kept pair as the solver sees it.
struct SolverBody {
    Body* body = nullptr;
    Transform* transform = nullptr;
    // The shape's placed centroid, where the body turns about.
    Vector2 centroid;
};

// What the solver's passes over one pair share: nothing moves the bodies or
// changes their materials between the passes of a step, so the offsets and
// effective masses are worked out once.
struct SolverPair {
    struct Point {
        Vector2 rA;
        Vector2 rB;
        float crossA = 0.0f;
        float crossB = 0.0f;
        // The effective mass along the normal, and one over it times the
        // contact count (0 where K is not positive).
        float K = 0.0f;
        float inverseCountK = 0.0f;
    };

    SolverBody a;
    SolverBody b;
    // The smaller restitution, the mean friction (friction only when both
    // have some), and each body's share of an impulse: nothing for a static
    // body, nothing of a turn for a locked one.
    float restitution = 0.0f;
    float friction = 0.0f;
    bool hasFriction = false;
    float mA = 0.0f, iA = 0.0f, mB = 0.0f, iB = 0.0f;
    std::array<Point, 2> points{};
};

SolverPair PrepareSolverPair(const Manifold& m, SolverBody a, SolverBody b);

// One pass of sequential impulses over the pair's contacts, the friction
// bounded by this pass's normal impulse. A contact the pair cannot push (no
// inverse mass along it) is left alone.
void ApplyImpulse(Manifold& m, const SolverPair& pair);

// Pushes the pair apart along the normal by 0.4 of the penetration, shared by
// inverse mass; a pair without inverse mass is not moved.
void CorrectPositions(const Manifold& m, const SolverPair& pair);

} // namespace Trel
