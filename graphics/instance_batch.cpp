#include "graphics/instance_batch.h"

#include <algorithm>

namespace Trel {

namespace {
const GraphicsHandle noHandle;
} // namespace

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
                          std::vector<InstanceBatch>& batches) {
    for (const SpriteDrawRecord& record : buffer.sprites) {
        if (!record.image || record.image->texture == noHandle ||
            !cameras.CanDraw(record.cameraIndex))
            continue;
        InstanceBatch batch;
        batch.textures[0] = record.image->texture;
        if (record.isParticles) {
            const size_t count =
                std::min({record.particlePositions.size(), record.particleColors.size(),
                          record.particleScales.size(), record.particleRotations.size()});
            if (count == 0)
                continue;
            batch.instances.reserve(count);
            for (size_t i = 0; i < count; ++i)
                batch.instances.push_back(MakeParticleInstance(record, i));
        } else {
            batch.instances.push_back(MakeSpriteInstance(record));
            batch.glow = record.glowEnabled;
            if (batch.glow)
                batch.textures[1] = GetGlowTexture(images, record.image->name);
        }
        batches.push_back(std::move(batch));
    }
}

} // namespace Trel
