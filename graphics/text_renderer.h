#pragma once

#include "platform/gpu.h"
#include "platform/text/text_layer.h"

#include <cstdint>
#include <string>

namespace Trel {

class GraphicsDevice;

// Draws texts onto the back buffer with glyphs from the text layer. Every
// draw of the GPU carries its whole pipeline state, so drawing text leaves
// the state the device keeps for its own draws as it was.
class TextRenderer {
  public:
    // Starts the fonts. A failure is reported here, once; texts are then
    // simply not drawn.
    bool Start();
    bool Started() const { return layer_.Started(); }

    // Draws `text` with its top-left at pixel (x, y) of the device's back
    // buffer (y down), in the packed colour 0xAABBGGRR.
    void DrawString(GraphicsDevice& device, const std::string& family, float size,
                    const std::string& text, float x, float y, uint32_t colour);

    // Frees the GPU objects; called before the device goes.
    void Release(GraphicsDevice& device);

    platform::TextLayer& Layer() { return layer_; }

  private:
    bool MakeGpuObjects(platform::Gpu& gpu);
    void UploadAtlas(platform::Gpu& gpu);

    platform::TextLayer layer_;
    bool gpuFailed_ = false;
    platform::GpuName vertexProgram_ = 0;
    platform::GpuName pixelProgram_ = 0;
    platform::GpuName format_ = 0;
    platform::GpuName corners_ = 0;
    platform::GpuName indices_ = 0;
    platform::GpuName atlas_ = 0;
};

} // namespace Trel
