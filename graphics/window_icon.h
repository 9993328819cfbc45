#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Trel {

// An icon's pixels: RGBA8, rows top first.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The icon the game names by its resource number (101, the game's coin);
// none for any other number.
std::optional<IconImage> IconOfResource(int32_t resource);

} // namespace Trel
