#pragma once

#include "physics/body.h"
#include "physics/broad_phase.h"
#include "physics/contact_solver.h"
#include "physics/manifold.h"
#include "physics/world_shape.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Trel {

class Transform;

// One slot of the body pool as a collision step sees it.
struct StepBody {
    // Null for a slot without a live body; such a slot meets nothing.
    Body* body = nullptr;
    Transform* transform = nullptr;
    int32_t entityId = 0;
    // The body may be the first of a pair: its space runs and it is on
    // screen. Any live body may be the second.
    bool leads = false;
    // The entity carries a "Checkpoint", which keeps the first body of a
    // polygon pair off the ground.
    bool checkpoint = false;
};

// The state of the collision-group table for a pair of groups; groups
// outside the table resolve.
int32_t CollisionStateOf(int32_t firstGroup, int32_t secondGroup);

// Finds the touching pairs among the bodies, each pair first body first in
// slot order, records a contact on both bodies, and resolves the pairs that
// neither a ghost nor the group table keeps to reporting.
class CollisionStep {
  public:
    void Run(std::span<const StepBody> bodies) {
        Detect(bodies);
        Resolve(bodies);
    }

    // The tests and the contact records; keeps the pairs to resolve.
    void Detect(std::span<const StepBody> bodies);
    // Three passes of impulses over the kept pairs, then the push apart.
    void Resolve(std::span<const StepBody> bodies);

    const std::vector<Manifold>& Manifolds() const { return manifolds_; }
    void Clear() { manifolds_.clear(); }

  private:
    std::vector<WorldShape> shapes_;
    std::vector<uint8_t> takesPart_;
    std::vector<BroadPhase::Pair> pairs_;
    BroadPhase broadPhase_;
    std::vector<Manifold> manifolds_;
    std::vector<SolverBody> solverBodies_;
    // The solve order: each pair's wave above its list position, then the
    // pairs packed by batch.
    std::vector<uint32_t> waveOf_;
    std::vector<uint64_t> order_;
    std::vector<uint64_t> spare_;
    std::vector<SolverBatch> batches_;
    std::vector<SolverMotion> motions_;
};

} // namespace Trel
