#include "physics/contact_solver.h"

#include "core/transform.h"
#include "physics/vector_math.h"

#include <algorithm>
#include <cmath>

namespace Trel {

SolverPair PrepareSolverPair(const Manifold& m, SolverBody a, SolverBody b) {
    const Body& A = *a.body;
    const Body& B = *b.body;
    SolverPair pair;
    pair.a = a;
    pair.b = b;
    pair.restitution = std::min(A.restitution, B.restitution);
    pair.hasFriction = A.friction > 0.0f && B.friction > 0.0f;
    pair.friction = (A.friction + B.friction) * 0.5f;
    pair.mA = A.isStatic ? 0.0f : A.massData.invMass;
    pair.iA = A.isStatic || A.rotationLocked ? 0.0f : A.massData.invInertia;
    pair.mB = B.isStatic ? 0.0f : B.massData.invMass;
    pair.iB = B.isStatic || B.rotationLocked ? 0.0f : B.massData.invInertia;
    const float count = static_cast<float>(m.contactCount);
    for (int k = 0; k < m.contactCount; ++k) {
        SolverPair::Point& point = pair.points[static_cast<size_t>(k)];
        const Vector2 p = m.contacts[static_cast<size_t>(k)];
        point.rA = p - a.centroid;
        point.rB = p - b.centroid;
        point.crossA = Cross(point.rA, m.normal);
        point.crossB = Cross(point.rB, m.normal);
        point.K = pair.mA + pair.mB + point.crossA * point.crossA * pair.iA +
                  point.crossB * point.crossB * pair.iB;
        point.inverseCountK = point.K > 0.0f ? 1.0f / (count * point.K) : 0.0f;
    }
    return pair;
}

void ApplyImpulse(Manifold& m, const SolverPair& pair) {
    Body& A = *pair.a.body;
    Body& B = *pair.b.body;
    const Vector2 n = m.normal;
    const float e = pair.restitution;
    const float mA = pair.mA, iA = pair.iA, mB = pair.mB, iB = pair.iB;
    for (int k = 0; k < m.contactCount; ++k) {
        const SolverPair::Point& point = pair.points[static_cast<size_t>(k)];
        // Nothing can move along the normal here (two massless bodies, say):
        // dividing would only spread NaNs.
        if (!(point.K > 0.0f))
            continue;
        const Vector2 rA = point.rA, rB = point.rB;
        const float wB = B.angularVelocity;
        const Vector2 vr = B.velocity + Cross(wB, rB) - (A.velocity + Cross(A.angularVelocity, rA));
        const float vn = Dot(vr, n);
        if (vn > 0.0f)
            continue;

        float& accumulated = m.normalImpulse[static_cast<size_t>(k)];
        const float old = accumulated;
        float pushed = old + (-(1.0f + e) * vn) * point.inverseCountK;
        if (!(pushed > 0.0f))
            pushed = 0.0f;
        accumulated = pushed;
        const float d = pushed - old;

        const Vector2 P = n * d;
        A.velocity -= P * mA;
        B.velocity += P * mB;
        A.angularVelocity -= Cross(rA, P) * iA;
        B.angularVelocity += Cross(rB, P) * iB;

        if (!pair.hasFriction)
            continue;
        // B's turn rate as it was before this contact's push.
        const Vector2 vt = B.velocity + Cross(wB, rB) - (A.velocity + Cross(A.angularVelocity, rA));
        const Vector2 t = Normalized(vt - n * Dot(vt, n));
        const float jt = -Dot(t, vt) * point.inverseCountK;
        const float mu = pair.friction;
        const Vector2 F = std::fabs(jt) < mu * d ? t * jt : t * (-d) * mu;
        A.velocity -= F * mA;
        B.velocity += F * mB;
        A.angularVelocity -= Cross(rA, F) * iA;
        B.angularVelocity += Cross(rB, F) * iB;
    }
}

void CorrectPositions(const Manifold& m, const SolverPair& pair) {
    const float shares = pair.mA + pair.mB;
    if (!(shares > 0.0f))
        return;
    const float c = m.penetration * 0.4f / shares;
    pair.a.transform->translation -= m.normal * c * pair.mA;
    pair.b.transform->translation += m.normal * c * pair.mB;
}

} // namespace Trel
