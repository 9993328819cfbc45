#pragma once

#include "core/graphics_handle.h"

#include <cstdint>
#include <string>

namespace Trel {

// A named rectangle of a texture with its size in pixels and its scale.
struct Image {
    Image() = default;
    // The whole texture, drawn as 32 by 32 pixels at 32 pixels per unit
    // whatever the texture's real size.
    Image(std::string imageName, GraphicsHandle wholeTexture)
        : uvRight(1.0f), uvBottom(1.0f), width(32.0f), height(32.0f), texture(wholeTexture),
          pixelsPerUnit(32), name(std::move(imageName)) {}

    float uvLeft = 0.0f;
    float uvTop = 0.0f;
    float uvRight = 0.0f;
    float uvBottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    GraphicsHandle texture;
    // 0 when the sheet gave none: the image then has no size in the world,
    // and whoever divides by it must not.
    uint32_t pixelsPerUnit = 0;
    std::string name;
};

} // namespace Trel
