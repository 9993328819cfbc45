/*
 * Builds the GPU instance of one particle from the buffer's per-particle lists and its record's
 * flip and camera.
 */
#include "graphics/sprite_instance.h"

namespace Trel {

SpriteInstance MakeParticleInstance(const ParticleLists& particles, const SpriteDrawRecord& record,
                                    size_t index) {
    // Each list is read at the same index, so each must hold more than index entries.
    SpriteInstance instance;
    instance.color = particles.colors[index];
    instance.translation = particles.positions[index];
    instance.scale = particles.scales[index];
    instance.rotation = particles.rotations[index];
    // Particles carry no image rectangle, so the whole image, 0 to 1 on both axes, is sampled.
    SetSpriteCorners(instance, 0.0f, 0.0f, 1.0f, 1.0f, record.flipX, record.flipY);
    instance.cameraIndex = static_cast<uint32_t>(record.cameraIndex);
    instance.glow = noGlow;
    return instance;
}

} // namespace Trel
