#pragma once

#include "core/vector2.h"
#include "physics/body.h"
#include "physics/manifold.h"
#include "physics/vector_math.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace Trel {

class Transform;

// One body of a kept pair as the solver sees it. A step takes what the
// solver reads of each body once, into a list its pairs read in their
// solving order rather than reaching into the bodies again and again.
struct SolverBody {
    Body* body = nullptr;
    Transform* transform = nullptr;
    // The shape's placed centroid, where the body turns about.
    Vector2 centroid;
    float restitution = 0.0f;
    float friction = 0.0f;
    // The body's shares of an impulse: nothing for a static body, nothing of
    // a turn for a locked one.
    float linearShare = 0.0f;
    float turnShare = 0.0f;
};

inline SolverBody SolverBodyOf(Body& body, Transform& transform, Vector2 centroid) {
    return {&body,
            &transform,
            centroid,
            body.restitution,
            body.friction,
            body.isStatic ? 0.0f : body.massData.invMass,
            body.isStatic || body.rotationLocked ? 0.0f : body.massData.invInertia};
}

// What the solver's passes over one pair share: nothing moves the bodies or
// changes their materials between the passes of a step, so the offsets and
// effective masses are worked out once.
struct SolverPair {
    struct Point {
        Vector2 rA;
        Vector2 rB;
        // The effective mass along the normal, and one over it times the
        // contact count (0 where K is not positive).
        float K = 0.0f;
        float inverseCountK = 0.0f;
    };

    SolverBody a;
    SolverBody b;
    // The smaller restitution, the mean friction (friction only when both
    // have some), and each body's shares of an impulse.
    float restitution = 0.0f;
    float friction = 0.0f;
    bool hasFriction = false;
    float mA = 0.0f, iA = 0.0f, mB = 0.0f, iB = 0.0f;
    std::array<Point, 2> points{};
};

inline SolverPair PrepareSolverPair(const Manifold& m, const SolverBody& a, const SolverBody& b) {
    SolverPair pair;
    pair.a = a;
    pair.b = b;
    pair.restitution = std::min(a.restitution, b.restitution);
    pair.hasFriction = a.friction > 0.0f && b.friction > 0.0f;
    pair.friction = (a.friction + b.friction) * 0.5f;
    pair.mA = a.linearShare;
    pair.iA = a.turnShare;
    pair.mB = b.linearShare;
    pair.iB = b.turnShare;
    const float count = static_cast<float>(m.contactCount);
    for (int k = 0; k < m.contactCount; ++k) {
        SolverPair::Point& point = pair.points[static_cast<size_t>(k)];
        const Vector2 p = m.contacts[static_cast<size_t>(k)];
        point.rA = p - a.centroid;
        point.rB = p - b.centroid;
        const float crossA = Cross(point.rA, m.normal);
        const float crossB = Cross(point.rB, m.normal);
        point.K = pair.mA + pair.mB + crossA * crossA * pair.iA + crossB * crossB * pair.iB;
        point.inverseCountK = point.K > 0.0f ? 1.0f / (count * point.K) : 0.0f;
    }
    return pair;
}

// A body's motion while the passes of a step work on it: velocity and turn
// rate side by side, so that a pass reads and writes a body as one piece and
// the motions of a step's bodies lie together.
struct alignas(16) SolverMotion {
    float vx = 0.0f;
    float vy = 0.0f;
    float w = 0.0f;
    float unused = 0.0f;
};

// Up to four pairs that share no body, laid out lane by lane for solving
// together: what the passes of a step read again and again is packed once.
struct SolverBatch {
    using Lanes = std::array<float, 4>;

    uint32_t size = 0;
    // The pairs' places in the step's lists, and their bodies' places in the
    // step's motions (lanes past `size` repeat the first pair's bodies).
    std::array<uint32_t, 4> index{};
    std::array<uint32_t, 4> a{};
    std::array<uint32_t, 4> b{};
    Lanes nx{}, ny{}, restitution{}, mA{}, iA{}, mB{}, iB{}, friction{};
    // Contacts per pair, and all bits set where the pair has friction.
    std::array<int32_t, 4> count{}, hasFriction{};
    // Per contact: offsets, effective masses and the normal impulse so far.
    std::array<Lanes, 2> rAx{}, rAy{}, rBx{}, rBy{}, K{}, inverseCountK{}, impulse{};
};

// Prepares and packs the pairs `batch` names (indices into `manifolds`, whose
// bodies index `bodies` and the motions).
void PackSolverBatch(std::span<const Manifold> manifolds, std::span<const SolverBody> bodies,
                     std::span<const uint32_t> batch, SolverBatch& packed);

// One pass of sequential impulses over the batch's pairs, each pair's
// contacts in turn, the friction bounded by this pass's normal impulse. A
// contact the pair cannot push (no inverse mass along it) is left alone, and
// so is a pair whose pass would end in a motion that is not finite.
void ApplyImpulses(SolverBatch& batch, std::span<SolverMotion> motions);

// Hands the batch's normal impulses back to its manifolds.
void StoreImpulses(const SolverBatch& batch, std::span<Manifold> manifolds);

// Pushes the pair apart along the normal by 0.4 of the penetration, shared by
// inverse mass; a pair without inverse mass, or whose new places would not
// be finite, is not moved.
void CorrectPositions(const Manifold& m, const SolverBody& a, const SolverBody& b);

} // namespace Trel
