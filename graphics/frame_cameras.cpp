/*
 * Builds each frame's camera matrices: each view transform is inverted and multiplied by a
 * projection fitted to the back buffer, and the result goes at index k + 1. Index 0 and indices
 * without a view keep the screen matrix. A view that cannot be inverted marks its camera
 * undrawable instead of giving a non-finite matrix. WorldToPixels applies the same matrix on the
 * CPU so that text lands on what sprites show.
 */
#include "graphics/frame_cameras.h"

#include "core/camera.h"

#include <cmath>
#include <utility>

namespace Trel {

// Row-major: product[r][c] is the sum over k of first[r][k] * second[k][c], so a row vector p *
// product applies first, then second.
Matrix4 MultiplyMatrices(const Matrix4& first, const Matrix4& second) {
    Matrix4 product{};
    for (size_t row = 0; row < 4; ++row)
        for (size_t column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (size_t k = 0; k < 4; ++k)
                sum += first[row * 4 + k] * second[k * 4 + column];
            product[row * 4 + column] = sum;
        }
    return product;
}

bool InvertMatrix(const Matrix4& matrix, Matrix4& inverse) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (size_t row = 0; row < 4; ++row)
        for (size_t column = 0; column < 4; ++column) {
            a[row][column] = matrix[row * 4 + column];
            a[row][column + 4] = row == column ? 1.0 : 0.0;
        }
    for (size_t column = 0; column < 4; ++column) {
        size_t pivot = column;
        for (size_t row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        // Written as !(x > 0) so a NaN pivot fails too; a zero pivot means the matrix is singular.
        if (!(std::fabs(a[pivot][column]) > 0.0) || !std::isfinite(a[pivot][column]))
            return false;
        std::swap(a[pivot], a[column]);
        const double scale = 1.0 / a[column][column];
        // Scaling the pivot row makes its pivot 1, and the loop below zeroes that column in every
        // other row.
        for (double& value : a[column])
            value *= scale;
        for (size_t row = 0; row < 4; ++row) {
            if (row == column)
                continue;
            const double factor = a[row][column];
            for (size_t k = 0; k < 8; ++k)
                a[row][k] -= factor * a[column][k];
        }
    }
    Matrix4 result;
    for (size_t row = 0; row < 4; ++row)
        for (size_t column = 0; column < 4; ++column) {
            const double value = a[row][column + 4];
            if (!std::isfinite(value))
                return false;
            result[row * 4 + column] = static_cast<float>(value);
        }
    // inverse is written only here, so on any failure it keeps its old contents.
    inverse = result;
    return true;
}

Matrix4 ProjectionMatrix(float width, float height) {
    const Vector2 extent = ViewExtent(width, height);
    // View-space x of extent.x lands on clip x 1. With an extent of (8, 4.5), the point (4, 4.5)
    // maps to (0.5, 1).
    return {1.0f / extent.x, 0, 0, 0, 0, 1.0f / extent.y, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Vector2 FrameCameras::WorldToPixels(int32_t cameraIndex, Vector2 world, float width,
                                    float height) const {
    // The + 1 skips the screen matrix at index 0. There is no range check, so callers test CanDraw
    // first, as DrawTexts does.
    const Matrix4& m = matrices[static_cast<size_t>(cameraIndex) + 1];
    // Only z = 0 and w = 1 are assumed, so just the x and y columns and the translation row
    // (elements 12, 13) are used.
    const float x = world.x * m[0] + world.y * m[4] + m[12];
    const float y = world.x * m[1] + world.y * m[5] + m[13];
    // Clip to pixels with y flipped: clip x -1 gives 0 and 1 gives width; clip y 1 gives the top
    // row and -1 gives height.
    return {(x + 1.0f) * 0.5f * width, (1.0f - y) * 0.5f * height};
}

FrameCameras MakeFrameCameras(const std::vector<Transform>& views, float width, float height) {
    FrameCameras frame;
    frame.matrices.fill(screenMatrix);
    frame.drawable.fill(true);
    const Matrix4 projection = ProjectionMatrix(width, height);
    // Views past the drawable count are ignored. Indices without a view keep the screen matrix and
    // stay drawable.
    for (size_t k = 0; k < views.size() && k < frame.drawable.size(); ++k) {
        Transform view = views[k];
        Matrix4 inverse;
        if (!InvertMatrix(view.GetMatrix4x4(), inverse)) {
            frame.drawable[k] = false;
            continue;
        }
        frame.matrices[k + 1] = MultiplyMatrices(inverse, projection);
    }
    return frame;
}

} // namespace Trel
