/*
 * Builds the game's window icon from a character grid: each character of coinRows becomes one
 * RGBA8 pixel, rows top first, so the image is 16 by 16.
 */
#include "graphics/window_icon.h"

#include <array>
#include <string_view>

namespace Trel {

namespace {

constexpr int32_t gameIcon = 101;

// A gold coin marked with a Q, one character a pixel.
constexpr std::array<std::string_view, 16> coinRows = {
    "......oooo......", "....oogggyoo....", "...ogggggggyo...", "..oggg####ggyo..",
    ".ogg##gggg##ggo.", ".og#gggggggg#go.", "ogg#gggggggg#ggo", "ogg#gggggggg#ggo",
    "ogg#gggggggg#ggo", "ogg#ggggg#gg#ggo", ".og#gggggg##ggo.", ".ogg##gggg###go.",
    "..oggg#####g#o..", "...ogggggggg#o..", "....oogggggoo...", "......oooo......",
};

// 'o' and '#' give the same colour; any character without a case, such as '.', gives a pixel whose
// alpha is 0.
std::array<uint8_t, 4> PixelOf(char code) {
    switch (code) {
    case 'o':
    case '#':
        return {0x6B, 0x4A, 0x12, 0xFF};
    case 'g':
        return {0xF2, 0xC2, 0x30, 0xFF};
    case 'y':
        return {0xFF, 0xF0, 0x8A, 0xFF};
    default:
        return {0, 0, 0, 0};
    }
}

} // namespace

std::optional<IconImage> IconOfResource(int32_t resource) {
    if (resource != gameIcon)
        return std::nullopt;
    IconImage icon;
    // The width comes from the first row alone; every row holds 16 characters, so the image takes
    // 16 × 16 × 4 = 1024 bytes.
    icon.width = static_cast<int>(coinRows[0].size());
    icon.height = static_cast<int>(coinRows.size());
    for (std::string_view row : coinRows)
        for (char code : row) {
            const auto pixel = PixelOf(code);
            icon.rgba.insert(icon.rgba.end(), pixel.begin(), pixel.end());
        }
    return icon;
}

} // namespace Trel
