#pragma once

#include <cstdint>
#include <string>

namespace Trel {

// One queued text, drawn after the sprites.
struct TextDrawRequest {
    std::string text;
    std::string font;
    float size = 0.0f;
    uint32_t color = 0; // 0xAABBGGRR
    float x = 0.0f;
    float y = 0.0f;
    int32_t cameraIndex = 0;
    bool screenSpace = false; // x, y are pixels and no camera applies
};

} // namespace Trel
