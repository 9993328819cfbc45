#pragma once

#include "core/color.h"
#include "core/vector2.h"

#include <cstdint>

namespace Trel {

struct Image;

// One queued draw: a single sprite, or every live particle of one emitter.
// A particles record names a run of its buffer's particle lists, so that the
// far more common sprite records carry no lists of their own.
struct SpriteDrawRecord {
    SpriteDrawRecord() = default;
    // The sprite form: the particle lists stay empty.
    SpriteDrawRecord(const Image* image, float x, float y, float width, float height,
                     float rotation, float depth, Color color, float uvLeft, float uvTop,
                     float uvRight, float uvBottom, bool flipX, bool flipY, int32_t cameraIndex,
                     bool glowEnabled, Color glowColor, float brightness, bool hasBloom,
                     float bloomThreshold, bool blur)
        : x(x), y(y), rotation(rotation), color(color), uvLeft(uvLeft), uvTop(uvTop),
          uvRight(uvRight), uvBottom(uvBottom), width(width), height(height),
          glowEnabled(glowEnabled), glowColor(glowColor), brightness(brightness),
          hasBloom(hasBloom), bloomThreshold(bloomThreshold), blur(blur), image(image),
          depth(depth), cameraIndex(cameraIndex), flipX(flipX), flipY(flipY) {}
    // The particle form: `count` particles from `first` on in the buffer's
    // particle lists; the sprite-only fields keep their zero values.
    SpriteDrawRecord(const Image* image, uint32_t first, uint32_t count, bool additive, float depth,
                     int32_t cameraIndex, bool flipX, bool flipY)
        : additive(additive), particleFirst(first), particleCount(count), image(image),
          depth(depth), cameraIndex(cameraIndex), isParticles(true), flipX(flipX), flipY(flipY) {}

    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    Color color;
    float uvLeft = 0.0f;
    float uvTop = 0.0f;
    float uvRight = 0.0f;
    float uvBottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool glowEnabled = false;
    Color glowColor;
    float brightness = 0.0f;
    bool hasBloom = false;
    float bloomThreshold = 0.0f;
    bool blur = false;
    bool additive = false; // particles only: added onto what lies behind
    uint32_t particleFirst = 0;
    uint32_t particleCount = 0;
    const Image* image = nullptr; // into the game's image map, which outlives every record
    float depth = 0.0f;           // larger is drawn first
    int32_t cameraIndex = 0;
    bool isParticles = false;
    bool flipX = false;
    bool flipY = false;
};

} // namespace Trel
