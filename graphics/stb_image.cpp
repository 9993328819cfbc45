// The image decoder, compiled once. Its PNG reader copies zero bytes to a
// null buffer for an empty data chunk (harmless, but undefined by the letter),
// so the build leaves its null-argument checks out of this file only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
// No GPU takes more than this; what a GPU takes is checked before decoding.
#define STBI_MAX_DIMENSIONS 32768
#include <stb/stb_image.h>
