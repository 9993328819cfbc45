#pragma once

#include "core/color.h"
#include "core/vector2.h"

#include <cstdint>
#include <vector>

namespace Trel {

struct Image;

// One queued draw: a single sprite, or every live particle of one emitter.
struct SpriteDrawRecord {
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
    const Image* image = nullptr;
    float depth = 0.0f; // larger is drawn first
    int32_t cameraIndex = 0;
    bool isParticles = false;
    bool flipX = false;
    bool flipY = false;
};

} // namespace Trel
