#include "graphics/sprite_instance.h"

namespace Trel {

namespace {

// A flip swaps the two corners' coordinates on its axis, so the quad samples
// its rectangle mirrored.
void SetCorners(SpriteInstance& instance, float left, float top, float right, float bottom,
                bool flipX, bool flipY) {
    instance.uvOne = {flipX ? right : left, flipY ? bottom : top};
    instance.uvTwo = {flipX ? left : right, flipY ? top : bottom};
}

constexpr Color noGlow{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace

SpriteInstance MakeSpriteInstance(const SpriteDrawRecord& record) {
    SpriteInstance instance;
    instance.color = record.color;
    instance.translation = {record.x, record.y};
    instance.scale = {record.width, record.height};
    instance.rotation = record.rotation;
    SetCorners(instance, record.uvLeft, record.uvTop, record.uvRight, record.uvBottom, record.flipX,
               record.flipY);
    instance.cameraIndex = static_cast<uint32_t>(record.cameraIndex);
    instance.glow = record.glowEnabled ? record.glowColor : noGlow;
    // Also 0 for a brightness that is not a number.
    instance.glowIntensity = record.brightness > 0.0f ? record.brightness : 0.0f;
    instance.glowEnabled = record.glowEnabled ? 1u : 0u;
    return instance;
}

SpriteInstance MakeParticleInstance(const ParticleLists& particles, const SpriteDrawRecord& record,
                                    size_t index) {
    SpriteInstance instance;
    instance.color = particles.colors[index];
    instance.translation = particles.positions[index];
    instance.scale = particles.scales[index];
    instance.rotation = particles.rotations[index];
    SetCorners(instance, 0.0f, 0.0f, 1.0f, 1.0f, record.flipX, record.flipY);
    instance.cameraIndex = static_cast<uint32_t>(record.cameraIndex);
    instance.glow = noGlow;
    return instance;
}

} // namespace Trel
