#pragma once

#include <string>

namespace Trel {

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
