#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Trel::platform {

// The GPU under the graphics device. Objects are named by nonzero numbers;
// 0 is "none" (a failed creation returns it). Pipeline state is not kept
// here: the device hands the whole of it to every draw.
using GpuName = uint32_t;

enum class ShaderStage { vertex, pixel };

enum class AttributeType { float32, uint32, uint8 };

// One vertex attribute of a vertex format.
struct VertexAttribute {
    uint32_t location = 0;
    uint32_t slot = 0; // vertex buffer binding
    AttributeType type = AttributeType::float32;
    int components = 1;
    uint32_t offset = 0; // bytes from the start of a vertex in its slot
    bool perInstance = false;
};

enum class BlendFactor { zero, one, sourceAlpha, inverseSourceAlpha };

// Colour blending of one render target; alpha always adds source and
// destination alpha.
struct TargetBlend {
    BlendFactor source = BlendFactor::one;
    BlendFactor destination = BlendFactor::zero;
};

struct BlendDescription {
    std::array<TargetBlend, 8> targets{};
};

struct RasterizerDescription {
    bool wireframe = false;
};

enum class Topology { triangleList, lineList };

constexpr size_t maxDrawTargets = 3;
constexpr size_t vertexSlots = 2;
constexpr size_t textureSlots = 2;

// Names the window's own framebuffer as a draw target: it is drawn into,
// cleared and read back like a render texture of the window's size, with its
// top row at the top of the window, and never sampled. It is the only target
// of any draw that names it.
constexpr GpuName windowTarget = 0xFFFFFFFFu;

// A rectangle of a draw target in pixels, counted from its top-left corner;
// right and bottom are one past its last column and row.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Everything one draw needs. Render targets are textures or the window; none
// at all means nothing is drawn to.
struct DrawState {
    GpuName vertexProgram = 0;
    GpuName pixelProgram = 0;
    GpuName vertexFormat = 0;
    std::array<GpuName, vertexSlots> vertexBuffers{};
    std::array<uint32_t, vertexSlots> strides{};
    GpuName indexBuffer = 0;
    GpuName constantBuffer = 0;
    std::array<GpuName, textureSlots> textures{};
    std::array<GpuName, maxDrawTargets> targets{};
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    BlendDescription blend;
    // Without one, the pipeline's own default: solid, back faces culled.
    bool hasRasterizer = false;
    RasterizerDescription rasterizer;
    Topology topology = Topology::triangleList;
    // When set, only the pixels inside it are drawn.
    std::optional<PixelRect> clip;
};

// Where the GPU's own error reports go (OpenGL's debug output): tests and
// developer builds install one, and every GPU made afterwards reports each
// error the driver raises, on the thread that caused it. Without one the
// driver is not asked for them. Returns the one it replaces.
using GpuErrorReporter = std::function<void(const std::string& message)>;
GpuErrorReporter SetGpuErrorReporter(GpuErrorReporter reporter);
bool HasGpuErrorReporter();

class Gpu {
  public:
    virtual ~Gpu() = default;

    // The renderer's name (GL_RENDERER), to tell software renderers apart.
    virtual std::string RendererName() const = 0;
    // The widest and the tallest texture it takes, in pixels; any thread may
    // ask.
    virtual int MaxTextureSize() const = 0;

    // Compiles one stage's GLSL; the driver's log goes to `log`.
    virtual GpuName CreateProgram(ShaderStage stage, const std::string& glsl, std::string& log) = 0;
    // Names the driver, its version and the form of its program binaries:
    // a binary is only ever handed back to the driver that made it.
    virtual std::string DriverIdentity() const = 0;
    // A program's compiled form, to make it again in a later run without
    // compiling; empty where the driver offers none.
    virtual std::vector<uint8_t> ProgramBinary(GpuName program) = 0;
    // A program of the stage made from ProgramBinary's bytes; 0 when the
    // driver refuses them (it checks them itself), with no error raised.
    virtual GpuName ProgramFromBinary(ShaderStage stage, const std::vector<uint8_t>& binary) = 0;
    virtual GpuName CreateVertexFormat(const std::vector<VertexAttribute>& attributes) = 0;
    // Initial data may be null (the buffer is then zeroed).
    virtual GpuName CreateBuffer(const void* data, size_t bytes) = 0;
    virtual void UpdateBuffer(GpuName buffer, const void* data, size_t bytes) = 0;
    // RGBA8, rows top first. `smaller` holds the levels below the first, each
    // half the one before (rounded down, at least 1) back to back down to
    // 1 x 1; without them the texture has its one level alone.
    virtual GpuName CreateTexture(int width, int height, const uint8_t* rgba,
                                  const uint8_t* smaller) = 0;
    // Replaces a rectangle of a CreateTexture texture's first level with
    // RGBA8 rows, top first; it lies within the texture.
    virtual void UpdateTexture(GpuName texture, const PixelRect& area, const uint8_t* rgba) = 0;
    // RGBA8, one level, drawn into. Its storage may wait for its first use.
    virtual GpuName CreateRenderTexture(int width, int height) = 0;

    virtual void DeleteProgram(GpuName program) = 0;
    virtual void DeleteVertexFormat(GpuName format) = 0;
    virtual void DeleteBuffer(GpuName buffer) = 0;
    virtual void DeleteTexture(GpuName texture) = 0;

    virtual void ClearTexture(GpuName texture, const std::array<float, 4>& colour) = 0;
    // Clears the rectangle alone, of a render texture (not the window); it
    // lies within the texture.
    virtual void ClearTextureArea(GpuName texture, const PixelRect& area,
                                  const std::array<float, 4>& colour) = 0;
    // Instances startInstance to startInstance + instanceCount - 1 of the
    // per-instance buffers, drawn in that order.
    virtual void DrawIndexed(const DrawState& state, uint32_t indexCount, uint32_t startIndex,
                             int32_t baseVertex, uint32_t instanceCount,
                             uint32_t startInstance) = 0;
    // Shows what was drawn into the window target.
    virtual void Present(int syncInterval) = 0;
    // RGBA8 rows, top first. The window target gives the frame drawn into
    // it; once presented, only where the driver keeps it (Mesa's software
    // renderer does).
    virtual std::vector<uint8_t> ReadTexture(GpuName texture, uint32_t width, uint32_t height) = 0;
};

} // namespace Trel::platform
