/*
 * A GPU without a device that hands out rising numbers as object names and records programs,
 * vertex formats, buffer bytes, clears, draws and presents in public fields that tests inspect.
 * Make and Delete keep the set of live names, so a test can see what was never freed, and deleting
 * a name that is not live throws. Name 0 means no object and is never made. Programs can be made
 * to fail, and program binaries are never produced or accepted.
 */
#pragma once

#include "platform/gpu.h"

#include <map>
#include <set>
#include <stdexcept>

namespace Trel::platform {

// A GPU without a screen: objects are numbers, draws and clears are
// recorded. Tests read back what the device asked of it.
class NullGpu final : public Gpu {
  public:
    // One recorded DrawIndexed call; the index start and vertex offset are not kept.
    struct Draw {
        DrawState state;
        uint32_t indexCount;
        uint32_t instanceCount;
        uint32_t startInstance;
    };

    std::string RendererName() const override { return renderer; }
    int MaxTextureSize() const override { return maxTextureSize; }

    // With failPrograms set it answers name 0 and the log "refused", as a driver rejecting the
    // source would; otherwise the GLSL is kept under the new name.
    GpuName CreateProgram(ShaderStage, const std::string& glsl, std::string& log) override {
        if (failPrograms) {
            log = "refused";
            return 0;
        }
        const GpuName name = Make();
        sources[name] = glsl;
        return name;
    }
    std::string DriverIdentity() const override { return "null"; }
    std::vector<uint8_t> ProgramBinary(GpuName) override { return {}; }
    GpuName ProgramFromBinary(ShaderStage, const std::vector<uint8_t>&) override { return 0; }
    GpuName CreateVertexFormat(const std::vector<VertexAttribute>& attributes) override {
        const GpuName name = Make();
        formats[name] = attributes;
        return name;
    }
    // Zero bytes gives name 0 and makes nothing live; null data gives a zero-filled buffer of the
    // given size.
    GpuName CreateBuffer(const void* data, size_t bytes) override {
        if (bytes == 0)
            return 0;
        const GpuName name = Make();
        auto& content = buffers[name];
        content.assign(bytes, 0);
        if (data)
            content.assign(static_cast<const uint8_t*>(data),
                           static_cast<const uint8_t*>(data) + bytes);
        return name;
    }
    // Copies at most the buffer's size from its start, so a larger update never grows it; an
    // unknown name throws std::out_of_range from at.
    void UpdateBuffer(GpuName buffer, const void* data, size_t bytes) override {
        auto& content = buffers.at(buffer);
        std::copy_n(static_cast<const uint8_t*>(data), std::min(bytes, content.size()),
                    content.begin());
    }
    // A width or height of 0 or less gives 0; pixel data is not recorded.
    GpuName CreateTexture(int width, int height, const uint8_t*, const uint8_t*) override {
        return width > 0 && height > 0 ? Make() : 0;
    }
    void UpdateTexture(GpuName, const PixelRect&, const uint8_t*) override {}
    GpuName CreateRenderTexture(int width, int height) override {
        return width > 0 && height > 0 ? Make() : 0;
    }

    void DeleteProgram(GpuName name) override { Delete(name); }
    void DeleteVertexFormat(GpuName name) override { Delete(name); }
    // Delete throws first for a name that is not live, so buffers keeps bytes only for live
    // buffers.
    void DeleteBuffer(GpuName name) override {
        Delete(name);
        buffers.erase(name);
    }
    void DeleteTexture(GpuName name) override { Delete(name); }

    void ClearTexture(GpuName texture, const std::array<float, 4>& colour) override {
        clears.emplace_back(texture, colour);
    }
    void ClearTextureArea(GpuName texture, const PixelRect& area,
                          const std::array<float, 4>& colour) override {
        areaClears.push_back({texture, area, colour});
    }
    void DrawIndexed(const DrawState& state, uint32_t indexCount, uint32_t, int32_t,
                     uint32_t instanceCount, uint32_t startInstance) override {
        draws.push_back({state, indexCount, instanceCount, startInstance});
    }
    void Present(int syncInterval) override { presents.push_back(syncInterval); }
    // All-zero RGBA8 pixels: 2 by 3 gives 24 bytes.
    std::vector<uint8_t> ReadTexture(GpuName, uint32_t width, uint32_t height) override {
        return std::vector<uint8_t>(size_t(width) * height * 4, 0);
    }

    std::string renderer = "null";
    int maxTextureSize = 16384;
    bool failPrograms = false;
    // Names made and not yet deleted.
    std::set<GpuName> live;
    // Not erased by DeleteProgram, so a deleted program's GLSL can still be read.
    std::map<GpuName, std::string> sources;
    std::map<GpuName, std::vector<VertexAttribute>> formats;
    std::map<GpuName, std::vector<uint8_t>> buffers;
    std::vector<std::pair<GpuName, std::array<float, 4>>> clears;
    struct AreaClear {
        GpuName texture;
        PixelRect area;
        std::array<float, 4> colour;
    };
    std::vector<AreaClear> areaClears;
    std::vector<Draw> draws;
    std::vector<int> presents;

  private:
    // Names run 1, 2, 3 and so on; a deleted name is never handed out again.
    GpuName Make() {
        live.insert(next_);
        return next_++;
    }
    void Delete(GpuName name) {
        // Deleting 0 is allowed, as GL allows it; anything else must be live.
        if (name != 0 && live.erase(name) == 0)
            throw std::logic_error("deleted a GPU object twice or never made");
    }

    GpuName next_ = 1;
};

} // namespace Trel::platform
