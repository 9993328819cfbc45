#pragma once

#include <compare>
#include <cstdint>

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

    // Ordered only so that handles can key sorted containers.
    auto operator<=>(const GraphicsHandle&) const = default;
};

} // namespace Trel
