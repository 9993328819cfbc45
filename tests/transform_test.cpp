/*
 * Tests Transform's rotation wrap and its two matrices. SetRotation is compared with
 * WrapAngleOnce. Both matrices are compared point by point with a double-precision reference that
 * scales, rotates and translates. The cached matrices are checked to rebuild after a direct write
 * to any one field. GetMatrix is read as a row-major 3x3 and GetMatrix4x4 as a column-major 4x4,
 * as ByMatrix3 and ByMatrix4 show.
 */
#include "core/angle.h"
#include "core/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Trel {
namespace {

TEST(Transform, RotationWrapsOneTurnEachWay) {
    struct Case {
        float assigned;
        float stored;
    };
    // At most one turn of 6.283186 is added or removed: -1 becomes 5.283186 and 7 becomes
    // 0.716814, but 13 stays above a turn at 6.716814 and -7 stays negative at -0.716814.
    const Case cases[] = {
        {-1.0f, 5.283186f}, {7.0f, 0.716814f}, {-7.0f, -0.716814f}, {6.283186f, 0.0f},
        {0.0f, 0.0f},       {3.0f, 3.0f},      {-6.283186f, 0.0f},  {13.0f, 6.716814f},
    };
    for (const Case& c : cases) {
        Transform transform;
        transform.SetRotation(c.assigned);
        EXPECT_FLOAT_EQ(transform.rotation, c.stored) << "assigned " << c.assigned;
        // Exact equality ties SetRotation to WrapAngleOnce's own float result, while the check
        // above allows rounding against the decimal table.
        EXPECT_EQ(transform.rotation, WrapAngleOnce(c.assigned));
    }
}

struct Placement {
    Vector2 translation;
    Vector2 scale;
    float rotation;
};

// Scale, then rotate (+x towards +y), then translate.
Vector2 Placed(const Placement& p, Vector2 point) {
    // Working in double keeps the reference's own rounding far below the 1e-4 tolerance.
    const double c = std::cos(p.rotation), s = std::sin(p.rotation);
    const double x = point.x * p.scale.x, y = point.y * p.scale.y;
    return {static_cast<float>(x * c - y * s + p.translation.x),
            static_cast<float>(x * s + y * c + p.translation.y)};
}

Vector2 ByMatrix3(Transform& transform, Vector2 point) {
    const Matrix3 m = transform.GetMatrix();
    // Row-major: each output uses one row, with m[2] and m[5] as the translation; the third row is
    // not read.
    return {m[0] * point.x + m[1] * point.y + m[2], m[3] * point.x + m[4] * point.y + m[5]};
}

Vector2 ByMatrix4(Transform& transform, Vector2 point) {
    const Matrix4 m = transform.GetMatrix4x4();
    // Column-major: the x and y axes sit at m[0..1] and m[4..5] and the translation at m[12] and
    // m[13].
    return {point.x * m[0] + point.y * m[4] + m[12], point.x * m[1] + point.y * m[5] + m[13]};
}

TEST(Transform, BothMatricesPlaceAPointAlike) {
    // The cases mix a negative and unequal scale, a quarter turn and angles past pi, so a swapped
    // sine sign or a swapped row/column order shows up.
    const Placement placements[] = {
        {{0, 0}, {1, 1}, 0.0f},       {{3, -2}, {1, 1}, 0.0f}, {{0, 0}, {2, 0.5f}, 0.0f},
        {{0, 0}, {1, 1}, 1.5707964f}, {{5, 7}, {-1, 3}, 2.5f}, {{-4, 1}, {0.25f, 2}, 5.9f},
    };
    const Vector2 points[] = {{0, 0}, {1, 0}, {0, 1}, {-2.5f, 4}};
    for (const Placement& p : placements) {
        Transform transform;
        transform.translation = p.translation;
        transform.scale = p.scale;
        transform.rotation = p.rotation;
        for (const Vector2 point : points) {
            const Vector2 expected = Placed(p, point);
            const Vector2 by3 = ByMatrix3(transform, point);
            const Vector2 by4 = ByMatrix4(transform, point);
            EXPECT_NEAR(by3.x, expected.x, 1e-4f);
            EXPECT_NEAR(by3.y, expected.y, 1e-4f);
            EXPECT_NEAR(by4.x, expected.x, 1e-4f);
            EXPECT_NEAR(by4.y, expected.y, 1e-4f);
        }
    }
}

TEST(Transform, ANewTransformHasIdentityMatrices) {
    Transform transform;
    EXPECT_EQ(transform.GetMatrix(), (Matrix3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(transform.GetMatrix4x4(), (Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(Transform, AnyChangedValueRebuildsBothMatrices) {
    const std::function<void(Transform&)> changes[] = {
        [](Transform& t) { t.translation.x = 2.0f; }, [](Transform& t) { t.translation.y = 2.0f; },
        [](Transform& t) { t.scale.x = 3.0f; },       [](Transform& t) { t.scale.y = 3.0f; },
        [](Transform& t) { t.rotation = 0.5f; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        Transform kept;
        kept.translation = {1.0f, -1.0f};
        kept.rotation = 0.25f;
        const Matrix3 before3 = kept.GetMatrix();
        const Matrix4 before4 = kept.GetMatrix4x4();
        EXPECT_EQ(kept.GetMatrix(), before3) << "asked twice without a change";

        changes[i](kept);
        // The same values in a transform that never built a matrix.
        Transform fresh;
        fresh.translation = kept.translation;
        fresh.scale = kept.scale;
        fresh.rotation = kept.rotation;
        // Both matrices must differ from the cached ones and match a transform built from scratch,
        // so a stale cache in either getter fails.
        EXPECT_NE(kept.GetMatrix(), before3) << "change " << i;
        EXPECT_NE(kept.GetMatrix4x4(), before4) << "change " << i;
        EXPECT_EQ(kept.GetMatrix(), fresh.GetMatrix()) << "change " << i;
        EXPECT_EQ(kept.GetMatrix4x4(), fresh.GetMatrix4x4()) << "change " << i;
    }
}

} // namespace
} // namespace Trel
