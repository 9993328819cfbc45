#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Trel {

// What an image file says of itself before any of it is decoded.
struct ImageHeader {
    // As the decoder takes them: a BMP's negative height (rows top down)
    // counts by its size.
    int64_t width = 0;
    int64_t height = 0;
    int64_t fileBytes = 0;
    // The most pixels one byte of a file in this format can decode to: its
    // smallest pixel coding at its compression's highest ratio.
    double pixelsPerByte = 0.0;

    // Whether the file is long enough to hold the image it declares. The
    // decoder fills a short file's missing pixels with zeros, so a few bytes
    // that declare a large image would otherwise take the time and memory of
    // that image.
    bool CanHoldImage() const {
        return static_cast<double>(width) * height <=
               static_cast<double>(fileBytes) * pixelsPerByte;
    }
};

// The header of a file in a format the texture decoder reads (PNG, JPEG,
// BMP, TGA, GIF), as that decoder would take it; empty when it reads none.
std::optional<ImageHeader> ReadImageHeader(const std::string& path);

} // namespace Trel
