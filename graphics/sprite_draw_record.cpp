#include "graphics/sprite_draw_record.h"

#include <utility>

namespace Trel {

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

SpriteDrawRecord::SpriteDrawRecord(const Image* image, std::vector<Vector2> positions,
                                   std::vector<Color> colors, std::vector<Vector2> scales,
                                   std::vector<float> rotations, bool additive, float depth,
                                   int32_t cameraIndex, bool flipX, bool flipY)
    : particlePositions(std::move(positions)), particleColors(std::move(colors)),
      additive(additive), particleScales(std::move(scales)),
      particleRotations(std::move(rotations)), image(image), depth(depth), cameraIndex(cameraIndex),
      isParticles(true), flipX(flipX), flipY(flipY) {}

} // namespace Trel
