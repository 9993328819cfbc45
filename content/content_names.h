#pragma once

#include <string>

namespace Trel {

// A texture's whole-texture image is named "_<texture>_full".
std::string WholeTextureImageName(const std::string& texture);

// Whether file name a comes before b in a folder's listing.
bool ListsBefore(const std::string& a, const std::string& b);

} // namespace Trel
