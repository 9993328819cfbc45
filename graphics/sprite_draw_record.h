#pragma once

#include "core/color.h"
#include "core/vector2.h"

#include <cstdint>
#include <vector>

namespace Trel {

struct Image;

// One queued draw: a single sprite, or every live particle of one emitter.
// A record owns its particle lists; copying a record copies them.
struct SpriteDrawRecord {
    SpriteDrawRecord() = default;
    // The sprite form: the particle lists stay empty.
    SpriteDrawRecord(const Image* image, float x, float y, float width, float height,
                     float rotation, float depth, Color color, float uvLeft, float uvTop,
                     float uvRight, float uvBottom, bool flipX, bool flipY, int32_t cameraIndex,
                     bool glowEnabled, Color glowColor, float brightness, bool hasBloom,
                     float bloomThreshold, bool blur);
    // The particle form: takes over the four lists, one element per live
    // particle each; the sprite-only fields keep their zero values.
    SpriteDrawRecord(const Image* image, std::vector<Vector2> positions, std::vector<Color> colors,
                     std::vector<Vector2> scales, std::vector<float> rotations, bool additive,
                     float depth, int32_t cameraIndex, bool flipX, bool flipY);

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
    std::vector<Vector2> particlePositions;
    std::vector<Color> particleColors;
    bool additive = false;
    std::vector<Vector2> particleScales;
    std::vector<float> particleRotations;
    const Image* image = nullptr; // into the game's image map, which outlives every record
    float depth = 0.0f;           // larger is drawn first
    int32_t cameraIndex = 0;
    bool isParticles = false;
    bool flipX = false;
    bool flipY = false;
};

} // namespace Trel
