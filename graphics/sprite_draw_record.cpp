/*
 * Defines the two SpriteDrawRecord constructors. The sprite form copies a sprite's placement,
 * colour, image rectangle and glow, bloom and blur settings. The particle form instead names a run
 * of the buffer's particle lists and sets isParticles, which is what tells the two forms apart.
 * Any field a constructor leaves out keeps its member default.
 */
#include "graphics/sprite_draw_record.h"

namespace Trel {

// Members are initialised in declaration order, not the order listed here; that is harmless
// because each initialiser reads only its own parameter.
SpriteDrawRecord::SpriteDrawRecord(const Image* image, float x, float y, float width, float height,
                                   float rotation, float depth, Color color, float uvLeft,
                                   float uvTop, float uvRight, float uvBottom, bool flipX,
                                   bool flipY, int32_t cameraIndex, bool glowEnabled,
                                   Color glowColor, float brightness, bool hasBloom,
                                   float bloomThreshold, bool blur)
    : x(x), y(y), rotation(rotation), color(color), uvLeft(uvLeft), uvTop(uvTop), uvRight(uvRight),
      uvBottom(uvBottom), width(width), height(height), glowEnabled(glowEnabled),
      glowColor(glowColor), brightness(brightness), hasBloom(hasBloom),
      bloomThreshold(bloomThreshold), blur(blur), image(image), depth(depth),
      cameraIndex(cameraIndex), flipX(flipX), flipY(flipY) {}

// Rotation, size, colour, rectangle and glow stay zero here, so a consumer must check isParticles
// before reading them.
SpriteDrawRecord::SpriteDrawRecord(const Image* image, uint32_t first, uint32_t count,
                                   bool additive, float depth, int32_t cameraIndex, bool flipX,
                                   bool flipY)
    : additive(additive), particleFirst(first), particleCount(count), image(image), depth(depth),
      cameraIndex(cameraIndex), isParticles(true), flipX(flipX), flipY(flipY) {}

} // namespace Trel
