#pragma once

#include "core/graphics_handle.h"
#include "graphics/vertex_elements.h"
#include "platform/gpu.h"
#include "platform/hlsl_compiler.h"
#include "platform/message_box.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Trel {

class Window;

// The views of a render target; both name the one texture drawn into and
// sampled, 0 once released.
struct RenderTarget {
    platform::GpuName texture = 0;
    platform::GpuName view = 0;
    bool Empty() const { return texture == 0 && view == 0; }
};

// A vertex shader with the vertex format its inputs were matched to.
struct VertexShaderEntry {
    platform::GpuName program = 0;
    platform::GpuName layout = 0;
};

// Frees what the image decoder gave.
struct DecodedPixelsFree {
    void operator()(uint8_t* pixels) const;
};
// RGBA pixels as the image decoder gave them, handed on without a copy.
using DecodedPixels = std::unique_ptr<uint8_t, DecodedPixelsFree>;

// The graphics device: every GPU object the engine makes lives in one table
// per type and is reached through a GraphicsHandle. Released slots are
// reused by the next creation of the same type.
class GraphicsDevice {
  public:
    GraphicsDevice();
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // True when the device exists afterwards; a second call does nothing.
    bool Initialize(Window& window);

    bool CreateVertexShader(GraphicsHandle& handle, const std::string& path,
                            const std::vector<InstanceElement>& elements, const std::string& entry);
    // onlyTarget 0 or more: for drawing into one target the output the
    // shader writes into that target; the other outputs are dropped.
    bool CreatePixelShader(GraphicsHandle& handle, const std::string& path,
                           const std::string& entry, int onlyTarget = -1);
    // Safe on texture worker threads: they decode and take the slot, and the
    // main thread uploads the pixels before its next draw. Texture creation
    // and release take resourceMutex themselves: call them without it.
    bool LoadTexture(GraphicsHandle& handle, const std::string& path);
    // RGBA8 pixels, rows top first; main thread only.
    bool CreateTexture(GraphicsHandle& handle, int width, int height, const uint8_t* rgba);
    bool CreateQuadVertexBuffer(GraphicsHandle& handle);
    bool CreateQuadIndexBuffer(GraphicsHandle& handle);
    bool CreateIndexBuffer(GraphicsHandle& handle, const uint32_t* indices, uint32_t count);
    bool CreateConstantBuffer(GraphicsHandle& handle);
    bool CreateRenderTarget(GraphicsHandle& handle);
    bool CreateInstanceBuffer(GraphicsHandle& handle, const void* data, uint32_t byteSize);
    bool CreateRasterizerState(GraphicsHandle& handle, bool wireframe);
    // mode 1 adds, any other mode blends by source alpha.
    void CreateBlendState(GraphicsHandle& handle, int mode);
    void CreateBlendStatePerTarget(GraphicsHandle& handle, const int (&modes)[8]);

    void SetVertexShader(GraphicsHandle handle);
    void SetPixelShader(GraphicsHandle handle);
    void SetTextures(GraphicsHandle first, GraphicsHandle second);
    // One texture at pixel-shader slot 0 or 1 (the renderer's direct bind).
    void SetTexture(uint32_t slot, GraphicsHandle handle);
    // A render target's texture at pixel-shader slot 0 or 1, type checked
    // with the given message.
    void SetRenderTargetTexture(uint32_t slot, GraphicsHandle handle, const std::string& message);
    void SetVertexBuffer(GraphicsHandle handle, uint32_t stride, uint32_t slot);
    void SetIndexBuffer(GraphicsHandle handle);
    void SetConstantBuffer(GraphicsHandle handle);
    void SetRenderTarget(GraphicsHandle handle);
    void SetRenderTargets(GraphicsHandle first, GraphicsHandle second, GraphicsHandle third);
    void SetBackBufferTarget();
    void UnbindRenderTargets();
    // Draws change only the pixels of the bound targets inside the
    // rectangle (in back-buffer pixels) until it is taken away (none).
    void SetClip(const std::optional<platform::PixelRect>& rect);
    void SetRasterizerState(GraphicsHandle handle);
    void SetBlendState(GraphicsHandle handle);
    void SetTopology(platform::Topology topology);

    // Writes the whole constant buffer (bytes past its size are dropped).
    void UpdateConstantBuffer(GraphicsHandle handle, const void* data, size_t bytes);
    // Writes the start of a vertex buffer; bytes must fit in it.
    void UpdateVertexBuffer(GraphicsHandle handle, const void* data, size_t bytes);
    // Clears with clearColour.
    void ClearRenderTarget(GraphicsHandle handle);
    // The part of the target inside the rectangle alone.
    void ClearRenderTarget(GraphicsHandle handle, const platform::PixelRect& area);
    void ClearBackBuffer();
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    void DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex,
                              int32_t baseVertex, uint32_t startInstance = 0);
    void Present(int syncInterval);
    // The back buffer's pixels, RGBA8 rows top first.
    std::vector<uint8_t> ReadBackBuffer();
    // Uploads the textures worker threads decoded; draws do it themselves.
    void UploadPendingTextures();

    void Release(GraphicsHandle& handle);
    void ReleaseVertexShader(GraphicsHandle handle);
    void ReleasePixelShader(GraphicsHandle handle);
    void ReleaseTexture(GraphicsHandle handle);
    void ReleaseVertexBuffer(GraphicsHandle handle);
    void ReleaseIndexBuffer(GraphicsHandle handle);
    void ReleaseConstantBuffer(GraphicsHandle handle);
    bool ReleaseRenderTarget(GraphicsHandle handle);
    void ReleaseRasterizerState(GraphicsHandle handle);
    void ReleaseBlendState(GraphicsHandle handle);
    void ReleaseAll();

    // Fills the handle with the oldest released slot of the type; false
    // when none is queued.
    bool TakeFreeHandle(GraphicsHandle& handle, int32_t type);

    // The error block; CheckResult prints it only when failed is true and
    // returns failed.
    static bool CheckResult(bool failed, const std::string& message);
    static void ReportError(const std::string& message);

    // Mode switch and window changes: the client area's new size in drawable
    // pixels, and whether the window gained or lost the focus.
    void SetFullscreen(bool wanted);
    void Resize(uint32_t newWidth, uint32_t newHeight);
    void OnActivate(bool activated);

    bool HasDevice() const { return gpu_ != nullptr; }
    bool HasRasterizerState() const;
    platform::Gpu* Gpu() { return gpu_.get(); }

    // How the graphics card question was answered, when it was asked.
    platform::Answer cardAnswer = platform::Answer::yes;

    bool fullscreen = false;
    bool switching = false;
    uint32_t width = 0;
    uint32_t height = 0;
    float desktopWidth = 0.0f;
    float desktopHeight = 0.0f;
    float windowedWidth = 0.0f;
    float windowedHeight = 0.0f;
    std::array<float, 4> clearColour{0.0f, 0.0f, 0.0f, 1.0f};
    // The window's own framebuffer (platform::windowTarget) while the device
    // lives: frames are drawn straight into it.
    platform::GpuName backBufferView = 0;
    Window* windowObject = nullptr;

    std::vector<VertexShaderEntry> vertexShaders;
    std::vector<platform::GpuName> pixelShaders;
    std::vector<platform::GpuName> textures;
    std::vector<platform::GpuName> vertexBuffers;
    std::vector<platform::GpuName> indexBuffers;
    std::vector<platform::GpuName> constantBuffers;
    std::vector<RenderTarget> renderTargets;
    std::vector<std::optional<platform::RasterizerDescription>> rasterizerStates;
    std::vector<std::optional<platform::BlendDescription>> blendStates;
    std::list<GraphicsHandle> releasedHandles;

  private:
    struct Size {
        uint32_t width;
        uint32_t height;
    };
    struct PendingTexture {
        size_t slot;
        int width;
        int height;
        DecodedPixels pixels;
        std::vector<uint8_t> smaller;
    };

    static constexpr uint32_t constantBufferBytes = 512;

    static platform::BlendDescription UniformBlend(platform::BlendFactor source,
                                                   platform::BlendFactor destination);
    // The slot of a handle in the expected table, after the type check; null
    // when the index lies outside that table.
    template <class T>
    T* Slot(std::vector<T>& table, GraphicsHandle handle, int32_t type, const std::string& message);
    template <class T>
    void Store(std::vector<T>& table, GraphicsHandle& handle, int32_t type, T value);
    bool CompileStage(platform::ShaderStage stage, const std::string& path,
                      const std::string& entry, int onlyTarget, platform::GpuName& program,
                      std::vector<platform::ShaderInput>* inputs);
    // The back buffer takes the window's new size, and every live render
    // target with it.
    void ResizeBackBuffer(uint32_t newWidth, uint32_t newHeight);
    void ApplyHeldSize();
    void Draw(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex, uint32_t instances,
              uint32_t startInstance);
    // Deletes the object and takes its name out of the draw state: the next
    // draw would bind a dead name (or whatever object reuses it).
    void DeleteBuffer(platform::GpuName buffer);
    void DeleteTexture(platform::GpuName texture);
    void DeleteProgram(platform::GpuName program);
    bool ReleaseBufferSlot(platform::GpuName* buffer);

    std::unique_ptr<platform::Gpu> gpu_;
    platform::DrawState state_;
    std::thread::id mainThread_;
    std::vector<PendingTexture> pendingTextures_;
    std::atomic<bool> hasPendingTextures_{false};
    // The window's last size reported during a switch.
    std::optional<Size> heldSize_;
};

} // namespace Trel
