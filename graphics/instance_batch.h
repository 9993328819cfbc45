#pragma once

#include "content/image.h"
#include "graphics/frame_cameras.h"
#include "graphics/graphics_handle.h"
#include "graphics/render_buffer.h"
#include "graphics/sprite_instance.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

// What one instanced draw needs: its instances (at least one), the texture
// and the glow texture (or none), and whether both textures are bound.
struct InstanceBatch {
    std::vector<SpriteInstance> instances;
    std::array<GraphicsHandle, 2> textures;
    bool glow = false;
};

// The texture of the image named name + "_glow"; the image's own texture
// when that image is not loaded or has no texture.
GraphicsHandle GetGlowTexture(const std::unordered_map<std::string, Image>& images,
                              const std::string& name);

// One batch per record of the (sorted) buffer, in its order: one instance
// for a sprite, one per particle for an emitter. A record that has no
// texture to draw, or whose camera has no usable matrix, makes no batch.
void BuildInstanceBatches(const RenderBuffer& buffer, const FrameCameras& cameras,
                          const std::unordered_map<std::string, Image>& images,
                          std::vector<InstanceBatch>& batches);

} // namespace Trel
