#include "physics/narrow_phase.h"

#include "physics/vector_math.h"

namespace Trel {

namespace {
// A level edge puts its body on (or under) the ground. The edge's direction
// has no height exactly when its normal has no width (see WorldShape).
void TestGround(Collider body, uint32_t edge) {
    if (body.shape->normals[edge].x == 0.0f)
        *body.onGround = true;
}

// Edge i's direction divided by its length, from its normal.
Vector2 DirectionOf(const WorldShape& shape, uint32_t i) {
    const Vector2 n = shape.normals[i];
    return shape.outward > 0.0f ? Vector2{-n.y, n.x} : Vector2{n.y, -n.x};
}

Segment EdgeOf(const WorldShape& shape, uint32_t i) {
    return {{shape.vertices[i], shape.vertices[i + 1 < shape.count ? i + 1 : 0]}, 2};
}

// Every number the solver will read is finite.
bool Describable(const Manifold& m) {
    bool finite = std::isfinite(m.penetration) && IsFinite(m.normal);
    for (int k = 0; k < m.contactCount; ++k)
        finite = finite && IsFinite(m.contacts[static_cast<size_t>(k)]);
    return finite;
}

// The separating-axis test over a's edge normals that face b: the least
// overlap and its edge, or no hit when one of them separates.
struct LeastPenetration {
    bool hit = false;
    float penetration = 0.0f;
    uint32_t edge = 0;
};

inline LeastPenetration FindLeastPenetration(const WorldShape& a, const WorldShape& b) {
    const Vector2 d = b.centroid - a.centroid;
    LeastPenetration least{true, 10000000.0f, 0};
    for (uint32_t i = 0; i < a.count; ++i) {
        const Vector2 n = a.normals[i];
        // Only the axes that face b can separate a convex pair.
        if (Dot(n, d) < 0.0f)
            continue;
        const float minA = a.extentMin[i], maxA = a.extentMax[i];
        float minB, maxB;
        Project(b, n, minB, maxB);
        if (minA > maxB || minB > maxA)
            return {};
        const float overlapAB = maxA - minB;
        const float overlapBA = maxB - minA;
        const float overlap = overlapAB < overlapBA ? overlapAB : overlapBA;
        if (overlap < least.penetration) {
            least.penetration = overlap;
            least.edge = i;
        }
    }
    return least;
}

// The edge of `body` whose normal most opposes the reference edge's; false
// when there is none.
bool FindIncidentEdge(Collider body, const Segment& reference, Segment& incident) {
    const Vector2 a1 = reference.points[0], a2 = reference.points[1];
    const Vector2 r{a2.y - a1.y, -(a2.x - a1.x)};
    float best = -100000.0f;
    int index = -1;
    const WorldShape& shape = *body.shape;
    for (uint32_t i = 0; i < shape.count; ++i) {
        const float value = -Dot(shape.normals[i], r);
        if (value > best) {
            best = value;
            index = static_cast<int>(i);
        }
    }
    if (index < 0)
        return false;
    incident = EdgeOf(shape, static_cast<uint32_t>(index));
    TestGround(body, static_cast<uint32_t>(index));
    return true;
}
} // namespace

void Collide(Collider a, Manifold& m, Collider b) {
    const bool polygonA = a.shape->type == ShapeType::Polygon;
    const bool polygonB = b.shape->type == ShapeType::Polygon;
    if (polygonA && polygonB) {
        CollidePolygons(a, m, b);
    } else if (polygonA) {
        CollidePolygonCircle(a, m, b);
    } else if (polygonB) {
        CollidePolygonCircle(b, m, a);
        m.swapped = true;
    } else {
        CollideCircles(a, m, b);
    }
    // Shapes near the floats' end overflow: a hit the numbers cannot
    // describe would only push the other body by NaN.
    if (m.hit && !Describable(m))
        m = Manifold{};
}

void CollidePolygons(Collider a, Manifold& m, Collider b) {
    // Without vertices there is nothing to meet.
    if (a.shape->count == 0 || b.shape->count == 0)
        return;
    const LeastPenetration byA = FindLeastPenetration(*a.shape, *b.shape);
    if (!byA.hit)
        return;
    const LeastPenetration byB = FindLeastPenetration(*b.shape, *a.shape);
    if (!byB.hit)
        return;

    // Ties go to a.
    const bool aReferences = byB.penetration >= byA.penetration;
    const Collider reference = aReferences ? a : b;
    const Collider incidentBody = aReferences ? b : a;
    const LeastPenetration& least = aReferences ? byA : byB;
    m.hit = true;
    m.penetration = least.penetration;
    m.normal = reference.shape->normals[least.edge];

    // The separating axis's own edge is the reference face.
    const Segment face = EdgeOf(*reference.shape, least.edge);
    TestGround(reference, least.edge);
    Segment incident;
    if (FindIncidentEdge(incidentBody, face, incident)) {
        const Vector2 a1 = face.points[0], a2 = face.points[1];
        const Vector2 t = DirectionOf(*reference.shape, least.edge);
        // The side planes keep points lying on them: an equal box standing
        // square on another touches both planes with its corners.
        incident = ClipSegmentToLine(incident, t, Dot(t, a2), true);
        incident = ClipSegmentToLine(incident, -t, -Dot(t, a1), true);
        // The face's outward normal as the edge alone gives it.
        const Vector2 f{t.y, -t.x};
        incident = ClipSegmentToLine(incident, f, Dot(f, a1), false);
        m.contactCount = static_cast<int8_t>(incident.count);
        m.contacts = incident.points;
    }
    m.swapped = !aReferences;
}

void CollidePolygonCircle(Collider polygon, Manifold& m, Collider circle) {
    const WorldShape& p = *polygon.shape;
    const Vector2 c = circle.shape->centroid;
    const float r = circle.shape->radius;
    float best = -10000.0f;
    int index = -1;
    for (uint32_t i = 0; i < p.count; ++i) {
        const float s = Dot(p.normals[i], c - p.vertices[i]);
        if (s > best) {
            best = s;
            index = static_cast<int>(i);
        }
    }
    if (index < 0)
        return;
    const Segment edge = EdgeOf(p, static_cast<uint32_t>(index));
    const Vector2 p1 = edge.points[0], p2 = edge.points[1];
    const Vector2 e = p2 - p1;
    const float d1 = Dot(c - p1, e);
    const float d2 = Dot(c - p2, e);
    Vector2 contact;
    if (d2 > 0.0f) {
        m.normal = Normalized(c - p2);
        m.penetration = r - Dot(m.normal, c - p2);
        contact = p2;
    } else if (d1 < 0.0f) {
        m.normal = Normalized(c - p1);
        m.penetration = r - Length(c - p1);
        contact = p1;
    } else {
        m.normal = p.normals[static_cast<uint32_t>(index)];
        m.penetration = r - Dot(m.normal, c - p2);
        contact = p1 + e * (d1 / (d1 - d2));
    }
    // Written so that a penetration that is not a number is no hit.
    if (!(m.penetration >= 0.0f))
        return;
    m.hit = true;
    m.contactCount = 1;
    m.contacts[0] = contact;
}

void CollideCircles(Collider a, Manifold& m, Collider b) {
    const Vector2 d = b.shape->centroid - a.shape->centroid;
    const float rA = a.shape->radius;
    const float r = rA + b.shape->radius;
    // Written so that a distance or radius that is not a number is no hit.
    if (!(Dot(d, d) <= r * r))
        return;
    const float distance = Length(d);
    m.penetration = r - distance;
    m.normal = distance == 0.0f ? Vector2{} : Vector2{d.x / distance, d.y / distance};
    m.contactCount = 1;
    m.contacts[0] = a.shape->centroid + m.normal * rA;
    m.swapped = false;
    m.hit = true;
}

} // namespace Trel
