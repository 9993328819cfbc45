#pragma once

#include "core/transform.h"
#include "core/vector2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Trel {

// Matrices in the camera constant buffer: the screen matrix, then one
// view-projection per camera view.
inline constexpr size_t cameraMatrixCount = 8;

// The screen matrix: a 16:9 view two units high, centred on the origin.
inline constexpr Matrix4 screenMatrix = {0.5625f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-vector 4x4 maths: a point p maps to p * m.
Matrix4 MultiplyMatrices(const Matrix4& first, const Matrix4& second);
// False (and `inverse` untouched) when the matrix has no finite inverse.
bool InvertMatrix(const Matrix4& matrix, Matrix4& inverse);

// The projection of a width x height back buffer: the view extent of the
// camera rule, so a camera shows what culling and mouse mapping expect.
Matrix4 ProjectionMatrix(float width, float height);

// One frame's camera matrices. Camera index k draws through matrix k + 1;
// indices with no camera view use copies of the screen matrix.
struct FrameCameras {
    std::array<Matrix4, cameraMatrixCount> matrices;
    // Per camera index: whether it has a matrix to draw through. An index
    // past the last matrix has none, nor has a view that cannot be inverted
    // (a camera of size 0), which would otherwise divide by zero on the GPU.
    std::array<bool, cameraMatrixCount - 1> drawable;

    bool CanDraw(int32_t cameraIndex) const {
        return cameraIndex >= 0 && static_cast<size_t>(cameraIndex) < drawable.size() &&
               drawable[static_cast<size_t>(cameraIndex)];
    }
    // Client pixels (y down) of a world point seen through a drawable camera.
    Vector2 WorldToPixels(int32_t cameraIndex, Vector2 world, float width, float height) const;
};

FrameCameras MakeFrameCameras(const std::vector<Transform>& views, float width, float height);

} // namespace Trel
