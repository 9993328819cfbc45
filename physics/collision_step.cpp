#include "physics/collision_step.h"

#include "core/radix_sort.h"

#include "physics/collision_table.h"
#include "physics/contact_solver.h"
#include "physics/narrow_phase.h"

#include <algorithm>

namespace Trel {

int32_t CollisionStateOf(int32_t firstGroup, int32_t secondGroup) {
    const bool inTable = firstGroup >= 0 && firstGroup < collisionGroups && secondGroup >= 0 &&
                         secondGroup < collisionGroups;
    return inTable
               ? collisionTable[static_cast<size_t>(firstGroup)][static_cast<size_t>(secondGroup)]
               : Resolve;
}

void CollisionStep::Detect(std::span<const StepBody> bodies) {
    manifolds_.clear();
    shapes_.resize(bodies.size());
    takesPart_.assign(bodies.size(), 0);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const StepBody& slot = bodies[i];
        if (!slot.body || !slot.body->shape)
            continue;
        // A polygon without vertices, like a shape that is not finite, is
        // left out of every pair by the broad phase.
        PlaceShape(*slot.body->shape, *slot.transform, shapes_[i]);
        takesPart_[i] = 1;
    }
    broadPhase_.FindPairs(shapes_, takesPart_, pairs_);

    for (const auto& [i, j] : pairs_) {
        const StepBody& first = bodies[i];
        const StepBody& second = bodies[j];
        Body& a = *first.body;
        Body& b = *second.body;
        if (!first.leads || (a.isStatic && b.isStatic))
            continue;
        const int32_t state = CollisionStateOf(a.collisionGroup, b.collisionGroup);
        if (state == Ignore)
            continue;
        // Tested in its place in the list, and taken back unless it is kept:
        // a copy would read the fields the test has just written one by one.
        Manifold& m = manifolds_.emplace_back();
        Collide({&shapes_[i], &a.onGround}, m, {&shapes_[j], &b.onGround});
        if (!m.hit) {
            manifolds_.pop_back();
            continue;
        }
        const bool polygons =
            shapes_[i].type == ShapeType::Polygon && shapes_[j].type == ShapeType::Polygon;
        if (polygons && a.onGround && (first.checkpoint || second.checkpoint))
            a.onGround = false;
        a.RecordContact(second.entityId);
        b.RecordContact(first.entityId);
        if (a.ghost || b.ghost || state == ReportOnly) {
            manifolds_.pop_back();
            continue;
        }
        m.bodyA = m.swapped ? j : i;
        m.bodyB = m.swapped ? i : j;
    }
}

void CollisionStep::Resolve(std::span<const StepBody> bodies) {
    solverBodies_.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i)
        solverBodies_[i] = bodies[i].body ? SolverBodyOf(*bodies[i].body, *bodies[i].transform,
                                                         shapes_[i].centroid)
                                          : SolverBody{};
    // A body sees its pairs in list order, but pairs that share no body do
    // not wait on each other: each pair's wave is one past the latest wave
    // of its bodies' earlier pairs, and the solver takes a wave's pairs four
    // at a time. The impulses come out exactly as in list order.
    waveOf_.assign(bodies.size(), 0);
    order_.clear();
    for (size_t k = 0; k < manifolds_.size(); ++k) {
        uint32_t& a = waveOf_[manifolds_[k].bodyA];
        uint32_t& b = waveOf_[manifolds_[k].bodyB];
        const uint32_t wave = std::max(a, b) + 1;
        a = b = wave;
        order_.push_back(uint64_t{wave} << 32 | k);
    }
    RadixSort(order_, spare_, 32);
    batches_.clear();
    for (size_t begin = 0; begin < order_.size();) {
        uint32_t batch[4];
        size_t size = 0;
        for (; begin + size < order_.size() && size < 4; ++size) {
            if (size > 0 && order_[begin + size] >> 32 != order_[begin] >> 32)
                break;
            batch[size] = static_cast<uint32_t>(order_[begin + size]);
        }
        PackSolverBatch(manifolds_, solverBodies_, {batch, size}, batches_.emplace_back());
        begin += size;
    }
    motions_.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (const Body* body = bodies[i].body)
            motions_[i] = {body->velocity.x, body->velocity.y, body->angularVelocity, 0.0f};
    }
    for (int pass = 0; pass < 3; ++pass) {
        for (SolverBatch& batch : batches_)
            ApplyImpulses(batch, motions_);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (Body* body = bodies[i].body) {
            body->velocity = {motions_[i].vx, motions_[i].vy};
            body->angularVelocity = motions_[i].w;
        }
    }
    for (const SolverBatch& batch : batches_)
        StoreImpulses(batch, manifolds_);
    for (const Manifold& m : manifolds_)
        CorrectPositions(m, solverBodies_[m.bodyA], solverBodies_[m.bodyB]);
}

} // namespace Trel
