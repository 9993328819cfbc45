#pragma once

#include "core/color.h"
#include "core/vector2.h"
#include "graphics/render_buffer.h"
#include "graphics/sprite_draw_record.h"

#include <cstddef>
#include <cstdint>

namespace Trel {

// The per-instance vertex record of the sprite shaders: one unit quad placed
// on the GPU. Its layout is what the shaders' input layout reads, byte for
// byte.
struct SpriteInstance {
    Color color;           // COLOR
    Vector2 translation;   // TRANS
    Vector2 scale;         // SCALE
    float rotation = 0.0f; // THETA
    Vector2 uvOne;         // UVONE
    Vector2 uvTwo;         // UVTWO
    uint32_t cameraIndex = 0;
    Color glow;                 // GLOW
    float glowIntensity = 0.0f; // GINTENSITY
    uint32_t glowEnabled = 0;   // GENABLED, 0 or 1
};
static_assert(sizeof(SpriteInstance) == 80);
static_assert(offsetof(SpriteInstance, translation) == 16);
static_assert(offsetof(SpriteInstance, rotation) == 32);
static_assert(offsetof(SpriteInstance, uvOne) == 36);
static_assert(offsetof(SpriteInstance, cameraIndex) == 52);
static_assert(offsetof(SpriteInstance, glow) == 56);
static_assert(offsetof(SpriteInstance, glowIntensity) == 72);
static_assert(offsetof(SpriteInstance, glowEnabled) == 76);

// What an instance that does not glow carries as its glow colour.
inline constexpr Color noGlow{0.0f, 0.0f, 0.0f, 1.0f};

// A flip swaps the two corners' coordinates on its axis, so the quad samples
// its rectangle mirrored.
inline void SetSpriteCorners(SpriteInstance& instance, float left, float top, float right,
                             float bottom, bool flipX, bool flipY) {
    instance.uvOne = {flipX ? right : left, flipY ? bottom : top};
    instance.uvTwo = {flipX ? left : right, flipY ? top : bottom};
}

// The instance of a sprite record (made for every sprite of every frame).
inline SpriteInstance MakeSpriteInstance(const SpriteDrawRecord& record) {
    SpriteInstance instance;
    instance.color = record.color;
    instance.translation = {record.x, record.y};
    instance.scale = {record.width, record.height};
    instance.rotation = record.rotation;
    SetSpriteCorners(instance, record.uvLeft, record.uvTop, record.uvRight, record.uvBottom,
                     record.flipX, record.flipY);
    instance.cameraIndex = static_cast<uint32_t>(record.cameraIndex);
    instance.glow = record.glowEnabled ? record.glowColor : noGlow;
    // Also 0 for a brightness that is not a number.
    instance.glowIntensity = record.brightness > 0.0f ? record.brightness : 0.0f;
    instance.glowEnabled = record.glowEnabled ? 1u : 0u;
    return instance;
}
// The instance of the particle at `index` of the particle lists, drawn by a
// particles record (index within the record's run).
SpriteInstance MakeParticleInstance(const ParticleLists& particles, const SpriteDrawRecord& record,
                                    size_t index);

} // namespace Trel
