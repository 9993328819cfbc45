#pragma once

#include <cstdint>
#include <string>

namespace Trel {

// The kind of device object a handle names; the code is also the table.
enum GraphicsHandleType : int32_t {
    vertexShaderHandle = 0,
    pixelShaderHandle = 1,
    textureHandle = 2,
    vertexBufferHandle = 3,
    indexBufferHandle = 4,
    constantBufferHandle = 5,
    renderTargetHandle = 6,
    backBufferHandle = 7, // no handle of this kind is ever made
    rasterizerStateHandle = 8,
    unusedHandle = 9,
    blendStateHandle = 10,
};

// A device object: its type and its slot in that type's table. (-1, -1)
// names nothing.
struct GraphicsHandle {
    int32_t type = -1;
    int32_t index = -1;

    bool operator==(const GraphicsHandle&) const = default;
};

// Vertex element formats, numbered as the shader data formats of the
// original platform.
namespace GpuFormat {
constexpr int r32g32b32a32Float = 2;
constexpr int r32g32b32Float = 6;
constexpr int r32g32Float = 16;
constexpr int r8g8b8a8Unorm = 28;
constexpr int r32Float = 41;
constexpr int r32Uint = 42;
constexpr int r8Uint = 62;
} // namespace GpuFormat

// One per-instance vertex element of a vertex shader's input layout.
struct InstanceElement {
    std::string semantic;
    int format = GpuFormat::r32Float;
    bool perInstance = true;
    int semanticIndex = 0;
};

} // namespace Trel
