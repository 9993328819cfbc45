#include "graphics/instance_batch.h"

#include <algorithm>

namespace Trel {

namespace {
const GraphicsHandle noHandle;
} // namespace

void FrameInstances::Clear() {
    instances.clear();
    batches.clear();
}

GraphicsHandle GetGlowTexture(const std::unordered_map<std::string, Image>& images,
                              const std::string& name) {
    const auto glow = images.find(name + "_glow");
    if (glow != images.end() && glow->second.texture != noHandle)
        return glow->second.texture;
    const auto own = images.find(name);
    return own != images.end() ? own->second.texture : noHandle;
}

void BuildInstanceBatches(const RenderBuffer& buffer, const FrameCameras& cameras,
                          const std::unordered_map<std::string, Image>& images,
                          FrameInstances& frame) {
    // Sprites of one image come in runs: its glow texture is looked up once
    // per run, not per sprite.
    const Image* glowOf = nullptr;
    GraphicsHandle glowTexture;
    std::vector<SpriteInstance>& instances = frame.instances;
    std::vector<InstanceBatch>& batches = frame.batches;
    // The batch the next instance joins when it binds the same textures the
    // same way; null until the first.
    InstanceBatch* batch = nullptr;
    const auto join = [&](const std::array<GraphicsHandle, 2>& textures, bool glow, bool additive) {
        if (!batch || batch->textures != textures || batch->glow != glow ||
            batch->additive != additive)
            batch = &batches.emplace_back(InstanceBatch{static_cast<uint32_t>(instances.size()), 0,
                                                        textures, glow, additive});
    };
    const ParticleLists& particles = buffer.particles;
    const size_t particleCount = std::min({particles.positions.size(), particles.colors.size(),
                                           particles.scales.size(), particles.rotations.size()});
    instances.reserve(buffer.sprites.size() + particleCount);
    buffer.ForEachInDrawOrder([&](const SpriteDrawRecord& record) {
        if (!record.image || record.image->texture == noHandle ||
            !cameras.CanDraw(record.cameraIndex))
            return;
        if (record.isParticles) [[unlikely]] {
            const size_t first = std::min<size_t>(record.particleFirst, particleCount);
            const size_t end = std::min<size_t>(first + record.particleCount, particleCount);
            if (first == end)
                return;
            join({record.image->texture, noHandle}, false, record.additive);
            for (size_t i = first; i < end; ++i)
                instances.push_back(MakeParticleInstance(particles, record, i));
            batch->count += static_cast<uint32_t>(end - first);
            return;
        }
        std::array<GraphicsHandle, 2> textures{record.image->texture, noHandle};
        if (record.glowEnabled) {
            if (glowOf != record.image) {
                glowOf = record.image;
                glowTexture = GetGlowTexture(images, record.image->name);
            }
            textures[1] = glowTexture;
        }
        join(textures, record.glowEnabled, false);
        instances.push_back(MakeSpriteInstance(record));
        batch->count += 1;
    });
}

} // namespace Trel
