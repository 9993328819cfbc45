#include "physics/collision_step.h"

#include "physics/collision_table.h"
#include "physics/contact_solver.h"
#include "physics/narrow_phase.h"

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
        PlaceShape(*slot.body->shape, *slot.transform, shapes_[i]);
        // A polygon without vertices meets nothing.
        takesPart_[i] = shapes_[i].type == ShapeType::Circle || shapes_[i].count > 0;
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
        Manifold m;
        Collide({&shapes_[i], &a.onGround}, m, {&shapes_[j], &b.onGround});
        if (!m.hit)
            continue;
        const bool polygons =
            shapes_[i].type == ShapeType::Polygon && shapes_[j].type == ShapeType::Polygon;
        if (polygons && a.onGround && (first.checkpoint || second.checkpoint))
            a.onGround = false;
        a.RecordContact(second.entityId);
        b.RecordContact(first.entityId);
        if (a.ghost || b.ghost || state == ReportOnly)
            continue;
        m.bodyA = m.swapped ? j : i;
        m.bodyB = m.swapped ? i : j;
        manifolds_.push_back(m);
    }
}

void CollisionStep::Resolve(std::span<const StepBody> bodies) {
    auto solverBody = [&](uint32_t index) {
        return SolverBody{bodies[index].body, bodies[index].transform, shapes_[index].centroid};
    };
    solverPairs_.clear();
    for (const Manifold& m : manifolds_)
        solverPairs_.push_back(PrepareSolverPair(m, solverBody(m.bodyA), solverBody(m.bodyB)));
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t k = 0; k < manifolds_.size(); ++k)
            ApplyImpulse(manifolds_[k], solverPairs_[k]);
    }
    for (size_t k = 0; k < manifolds_.size(); ++k)
        CorrectPositions(manifolds_[k], solverPairs_[k]);
}

} // namespace Trel
