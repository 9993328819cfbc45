#pragma once

#include "core/graphics_handle.h"
#include "core/image.h"
#include "graphics/frame_cameras.h"
#include "graphics/render_buffer.h"
#include "graphics/sprite_instance.h"
#include "platform/gpu.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

// What one instanced draw needs: a run of the frame's instances (at least
// one), the texture and the glow texture (or none), whether both textures
// are bound, and whether the instances are added onto what lies behind
// (additive particles) rather than blended by their alpha.
struct InstanceBatch {
    uint32_t first = 0;
    uint32_t count = 0;
    std::array<GraphicsHandle, 2> textures;
    bool glow = false;
    bool additive = false;
};

// A frame's instances in drawing order and the batches that draw them.
struct FrameInstances {
    std::vector<SpriteInstance> instances;
    std::vector<InstanceBatch> batches;

    // Empty, storage kept for the next frame.
    void Clear();
};

// The texture of the image named name + "_glow"; the image's own texture
// when that image is not loaded or has no texture.
GraphicsHandle GetGlowTexture(const std::unordered_map<std::string, Image>& images,
                              const std::string& name);

// The instances of the buffer's records in drawing order (RenderBuffer::
// DrawOrder): one for a sprite, one per particle for an emitter. A record
// that has no texture to draw, or whose camera has no usable matrix, has
// none. Consecutive records that bind the same textures the same way share
// one batch:
// the GPU draws the instances of one draw in order, so the pixels are those
// of one draw per record.
void BuildInstanceBatches(const RenderBuffer& buffer, const FrameCameras& cameras,
                          const std::unordered_map<std::string, Image>& images,
                          FrameInstances& frame);

// The box around both rectangles.
platform::PixelRect Around(const platform::PixelRect& a, const platform::PixelRect& b);

// Where the frame's glowing instances may draw, in pixels of a width x
// height back buffer: the boxes around their quads, a pixel wider all round,
// within the screen, those that overlap merged so that the areas are apart.
// An instance placed by numbers that are not finite may draw anywhere.
std::vector<platform::PixelRect> GlowAreas(const FrameInstances& frame, const FrameCameras& cameras,
                                           int width, int height);

} // namespace Trel
