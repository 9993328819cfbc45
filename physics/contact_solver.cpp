#include "physics/contact_solver.h"

#include "core/transform.h"
#include "physics/vector_math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Trel {

namespace {

// Four lanes of single floats, and the lanes' masks (all bits set or none).
// Each lane goes through the very operations one contact alone would, so the
// lanes give the same bits as solving the pairs one after another.
using Lanes = float __attribute__((vector_size(16)));
using Mask = int32_t __attribute__((vector_size(16)));

Lanes Select(Mask take, Lanes a, Lanes b) {
    return std::bit_cast<Lanes>((take & std::bit_cast<Mask>(a)) | (~take & std::bit_cast<Mask>(b)));
}

Lanes Abs(Lanes a) {
    return std::bit_cast<Lanes>(std::bit_cast<Mask>(a) & 0x7FFFFFFF);
}

// The square root is exactly rounded either way; the packed one takes the
// four lanes at once and leaves errno alone, so it never falls back to a
// library call for a negative lane.
Lanes Sqrt(Lanes a) {
#if defined(__SSE__)
    return std::bit_cast<Lanes>(_mm_sqrt_ps(std::bit_cast<__m128>(a)));
#else
    return Lanes{std::sqrt(a[0]), std::sqrt(a[1]), std::sqrt(a[2]), std::sqrt(a[3])};
#endif
}

Lanes Load(const SolverBatch::Lanes& lanes) {
    return std::bit_cast<Lanes>(lanes);
}

// One body's motion across the lanes.
struct Motion {
    Lanes vx{}, vy{}, w{};

    void Take(Mask take, const Motion& other) {
        vx = Select(take, other.vx, vx);
        vy = Select(take, other.vy, vy);
        w = Select(take, other.w, w);
    }
};

// The four lanes' bodies' motions, turned from one body a row to one value a
// row and back.
inline Motion Gather(std::span<const SolverMotion> motions, const std::array<uint32_t, 4>& at) {
#if defined(__SSE__)
    __m128 r0 = _mm_load_ps(&motions[at[0]].vx), r1 = _mm_load_ps(&motions[at[1]].vx);
    __m128 r2 = _mm_load_ps(&motions[at[2]].vx), r3 = _mm_load_ps(&motions[at[3]].vx);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return {std::bit_cast<Lanes>(r0), std::bit_cast<Lanes>(r1), std::bit_cast<Lanes>(r2)};
#else
    Motion lanes;
    for (size_t l = 0; l < 4; ++l) {
        lanes.vx[l] = motions[at[l]].vx;
        lanes.vy[l] = motions[at[l]].vy;
        lanes.w[l] = motions[at[l]].w;
    }
    return lanes;
#endif
}

inline void Scatter(const Motion& lanes, std::span<SolverMotion> motions,
                    const std::array<uint32_t, 4>& at, uint32_t size) {
#if defined(__SSE__)
    __m128 rows[4] = {std::bit_cast<__m128>(lanes.vx), std::bit_cast<__m128>(lanes.vy),
                      std::bit_cast<__m128>(lanes.w), _mm_setzero_ps()};
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
    for (size_t l = 0; l < size; ++l)
        _mm_store_ps(&motions[at[l]].vx, rows[l]);
#else
    for (size_t l = 0; l < size; ++l)
        motions[at[l]] = {lanes.vx[l], lanes.vy[l], lanes.w[l], 0.0f};
#endif
}

} // namespace

void PackSolverBatch(std::span<const Manifold> manifolds, std::span<const SolverBody> bodies,
                     std::span<const uint32_t> batch, SolverBatch& packed) {
    packed.size = static_cast<uint32_t>(batch.size());
    packed.a.fill(manifolds[batch[0]].bodyA);
    packed.b.fill(manifolds[batch[0]].bodyB);
    for (size_t l = 0; l < batch.size(); ++l) {
        const Manifold& m = manifolds[batch[l]];
        const SolverPair pair = PrepareSolverPair(m, bodies[m.bodyA], bodies[m.bodyB]);
        packed.index[l] = batch[l];
        packed.a[l] = m.bodyA;
        packed.b[l] = m.bodyB;
        packed.nx[l] = m.normal.x;
        packed.ny[l] = m.normal.y;
        packed.restitution[l] = pair.restitution;
        packed.mA[l] = pair.mA;
        packed.iA[l] = pair.iA;
        packed.mB[l] = pair.mB;
        packed.iB[l] = pair.iB;
        packed.friction[l] = pair.friction;
        packed.count[l] = m.contactCount;
        packed.hasFriction[l] = pair.hasFriction ? -1 : 0;
        for (size_t k = 0; k < 2; ++k) {
            const SolverPair::Point& point = pair.points[k];
            packed.rAx[k][l] = point.rA.x;
            packed.rAy[k][l] = point.rA.y;
            packed.rBx[k][l] = point.rB.x;
            packed.rBy[k][l] = point.rB.y;
            packed.K[k][l] = point.K;
            packed.inverseCountK[k][l] = point.inverseCountK;
            packed.impulse[k][l] = m.normalImpulse[k];
        }
    }
}

namespace {
// The lanes whose values are all finite numbers.
Mask Finite(Lanes a) {
    return (a - a) == 0.0f;
}

bool AllSet(Mask mask) {
    const auto halves = std::bit_cast<std::array<uint64_t, 2>>(mask);
    return (halves[0] & halves[1]) == ~uint64_t{0};
}
} // namespace

void ApplyImpulses(SolverBatch& batch, std::span<SolverMotion> motions) {
    Motion A = Gather(motions, batch.a), B = Gather(motions, batch.b);
    const Lanes nx = Load(batch.nx), ny = Load(batch.ny), e = Load(batch.restitution);
    const Lanes mA = Load(batch.mA), iA = Load(batch.iA), mB = Load(batch.mB), iB = Load(batch.iB),
                mu = Load(batch.friction);
    const Mask count = std::bit_cast<Mask>(batch.count);
    const Mask friction = std::bit_cast<Mask>(batch.hasFriction);
    const Motion startA = A, startB = B;
    const SolverBatch::Lanes startImpulse[2] = {batch.impulse[0], batch.impulse[1]};

    for (size_t k = 0; k < 2; ++k) {
        const Lanes rAx = Load(batch.rAx[k]), rAy = Load(batch.rAy[k]);
        const Lanes rBx = Load(batch.rBx[k]), rBy = Load(batch.rBy[k]);
        const Lanes inverseCountK = Load(batch.inverseCountK[k]);
        const Lanes old = Load(batch.impulse[k]);
        // Nothing can move along the normal where K is not positive (two
        // massless bodies, say): dividing would only spread NaNs. A contact
        // already separating gets neither push nor friction.
        const Lanes wB = B.w;
        const Lanes vn = ((B.vx + -wB * rBy) - (A.vx + -A.w * rAy)) * nx +
                         ((B.vy + wB * rBx) - (A.vy + A.w * rAx)) * ny;
        const Mask push =
            (static_cast<int32_t>(k) < count) & (Load(batch.K[k]) > 0.0f) & ~(vn > 0.0f);
        Lanes pushed = old + (-(1.0f + e) * vn) * inverseCountK;
        pushed = Select(pushed > 0.0f, pushed, Lanes{});
        const Lanes d = pushed - old;
        batch.impulse[k] = std::bit_cast<SolverBatch::Lanes>(Select(push, pushed, old));

        const Lanes Px = nx * d, Py = ny * d;
        Motion a{A.vx - Px * mA, A.vy - Py * mA, A.w - (rAx * Py - rAy * Px) * iA};
        Motion b{B.vx + Px * mB, B.vy + Py * mB, B.w + (rBx * Py - rBy * Px) * iB};
        A.Take(push, a);
        B.Take(push, b);

        // B's turn rate as it was before this contact's push.
        const Lanes vtx = (B.vx + -wB * rBy) - (A.vx + -A.w * rAy);
        const Lanes vty = (B.vy + wB * rBx) - (A.vy + A.w * rAx);
        const Lanes along = vtx * nx + vty * ny;
        Lanes tx = vtx - nx * along, ty = vty - ny * along;
        const Lanes length = Sqrt(tx * tx + ty * ty);
        const Lanes inverse = 1.0f / length;
        const Mask unit = length != 0.0f;
        tx = Select(unit, tx * inverse, tx);
        ty = Select(unit, ty * inverse, ty);
        const Lanes jt = -(tx * vtx + ty * vty) * inverseCountK;
        const Mask within = Abs(jt) < mu * d;
        const Lanes Fx = Select(within, tx * jt, tx * -d * mu);
        const Lanes Fy = Select(within, ty * jt, ty * -d * mu);
        a = {A.vx - Fx * mA, A.vy - Fy * mA, A.w - (rAx * Fy - rAy * Fx) * iA};
        b = {B.vx + Fx * mB, B.vy + Fy * mB, B.w + (rBx * Fy - rBy * Fx) * iB};
        A.Take(push & friction, a);
        B.Take(push & friction, b);
    }

    // A pair whose push overflows (bodies near the floats' end) leaves both
    // bodies as they came: no contact makes a motion that is not finite.
    const Mask finite =
        Finite(A.vx) & Finite(A.vy) & Finite(A.w) & Finite(B.vx) & Finite(B.vy) & Finite(B.w);
    if (!AllSet(finite)) {
        A.Take(~finite, startA);
        B.Take(~finite, startB);
        for (size_t k = 0; k < 2; ++k)
            batch.impulse[k] = std::bit_cast<SolverBatch::Lanes>(
                Select(finite, Load(batch.impulse[k]), Load(startImpulse[k])));
    }
    Scatter(A, motions, batch.a, batch.size);
    Scatter(B, motions, batch.b, batch.size);
}

void StoreImpulses(const SolverBatch& batch, std::span<Manifold> manifolds) {
    for (size_t l = 0; l < batch.size; ++l)
        for (size_t k = 0; k < 2; ++k)
            manifolds[batch.index[l]].normalImpulse[k] = batch.impulse[k][l];
}

void CorrectPositions(const Manifold& m, const SolverBody& a, const SolverBody& b) {
    const float mA = a.linearShare, mB = b.linearShare;
    const float shares = mA + mB;
    if (!(shares > 0.0f))
        return;
    const float c = m.penetration * 0.4f / shares;
    const Vector2 placeA = a.transform->translation - m.normal * c * mA;
    const Vector2 placeB = b.transform->translation + m.normal * c * mB;
    // A correction beyond the floats moves neither body.
    if (!IsFinite(placeA) || !IsFinite(placeB))
        return;
    a.transform->translation = placeA;
    b.transform->translation = placeB;
}

} // namespace Trel
