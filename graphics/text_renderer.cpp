#include "graphics/text_renderer.h"

#include "graphics/graphics_device.h"
#include "platform/program_cache.h"

#include <vector>

namespace Trel {

namespace {

// One glyph: its rectangle in clip space (y growing down the image, the way
// every render target keeps its rows), its atlas cell and its colour.
struct GlyphInstance {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    float r, g, b, a;
};

constexpr const char* vertexSource = R"(#version 450
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 rect;
layout(location = 2) in vec4 cell;
layout(location = 3) in vec4 colour;
layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 tint;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    gl_Position = vec4(mix(rect.xy, rect.zw, corner), 0.0, 1.0);
    uv = mix(cell.xy, cell.zw, corner);
    tint = colour;
}
)";

constexpr const char* pixelSource = R"(#version 450
layout(binding = 0) uniform sampler2D atlas;
layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 tint;
layout(location = 0) out vec4 colour;
void main() {
    colour = vec4(tint.rgb, tint.a * texture(atlas, uv).a);
}
)";

// Kept between runs like every other program: compiling these two was a
// tenth of the start-up on a software renderer.
platform::GpuName Compile(platform::Gpu& gpu, platform::ShaderStage stage, const char* source,
                          std::string& log) {
    const std::string key = std::string("GLSL\n") + source;
    if (const platform::GpuName cached = platform::ProgramFromCache(gpu, stage, key, nullptr))
        return cached;
    const platform::GpuName program = gpu.CreateProgram(stage, source, log);
    if (program)
        platform::KeepProgram(gpu, stage, program, key, {});
    return program;
}

float Channel(uint32_t colour, int shift) {
    return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
}

} // namespace

bool TextRenderer::Start() {
    std::string error;
    if (layer_.Start(error))
        return true;
    GraphicsDevice::ReportError("FAILED TO START TEXT: " + error);
    return false;
}

bool TextRenderer::MakeGpuObjects(platform::Gpu& gpu) {
    if (vertexProgram_)
        return true;
    std::string log;
    vertexProgram_ = Compile(gpu, platform::ShaderStage::vertex, vertexSource, log);
    pixelProgram_ = Compile(gpu, platform::ShaderStage::pixel, pixelSource, log);
    using platform::AttributeType;
    format_ = gpu.CreateVertexFormat({
        {0, 0, AttributeType::float32, 2, 0, false},
        {1, 1, AttributeType::float32, 4, offsetof(GlyphInstance, left), true},
        {2, 1, AttributeType::float32, 4, offsetof(GlyphInstance, u0), true},
        {3, 1, AttributeType::float32, 4, offsetof(GlyphInstance, r), true},
    });
    // Corners in the order the sprite quad uses: top-left, top-right,
    // bottom-left, bottom-right; both triangles wind clockwise on screen.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    corners_ = gpu.CreateBuffer(corners, sizeof corners);
    indices_ = gpu.CreateBuffer(indices, sizeof indices);
    if (vertexProgram_ && pixelProgram_ && format_ && corners_ && indices_)
        return true;
    GraphicsDevice::ReportError("FAILED TO CREATE TEXT PIPELINE\n" + log);
    return false;
}

void TextRenderer::UploadAtlas(platform::Gpu& gpu) {
    platform::GlyphAtlas& atlas = layer_.Atlas();
    if (atlas_ && !atlas.Changed())
        return;
    // Only the rows of the glyphs new since the last upload: a level's
    // first frame lays out many texts, and uploading the whole atlas for
    // each of them cost a level change a tenth of a second on a software
    // renderer.
    const int side = atlas.Side();
    const int top = atlas_ ? atlas.ChangedTop() : 0;
    const int bottom = atlas_ ? atlas.ChangedBottom() : side;
    const size_t first = static_cast<size_t>(top) * static_cast<size_t>(side);
    const size_t count = static_cast<size_t>(bottom - top) * static_cast<size_t>(side);
    // White with the coverage as alpha: the text's colour tints it.
    std::vector<uint8_t> rgba(count * 4, 0xFF);
    for (size_t i = 0; i < count; ++i)
        rgba[i * 4 + 3] = atlas.Pixels()[first + i];
    // Glyphs are drawn at the atlas's own size: a mip chain would never be
    // read, and building one for the whole atlas made the first text cost a
    // third of a second on a software renderer.
    if (atlas_)
        gpu.UpdateTexture(atlas_, {0, top, side, bottom}, rgba.data());
    else
        atlas_ = gpu.CreateTexture(side, side, rgba.data(), nullptr);
    atlas.TakeChanges();
}

void TextRenderer::DrawString(GraphicsDevice& device, const std::string& family, float size,
                              const std::string& text, float x, float y, uint32_t colour) {
    platform::Gpu* gpu = device.Gpu();
    if (!layer_.Started() || !gpu || gpuFailed_ || !device.backBufferView || device.width == 0 ||
        device.height == 0)
        return;
    if (!MakeGpuObjects(*gpu)) {
        gpuFailed_ = true;
        return;
    }
    const std::vector<platform::GlyphQuad> quads = layer_.Layout(family, size, text, x, y);
    if (quads.empty())
        return;
    UploadAtlas(*gpu);

    const float toClipX = 2.0f / static_cast<float>(device.width);
    const float toClipY = 2.0f / static_cast<float>(device.height);
    const float r = Channel(colour, 0), g = Channel(colour, 8), b = Channel(colour, 16),
                a = Channel(colour, 24);
    std::vector<GlyphInstance> glyphs;
    glyphs.reserve(quads.size());
    for (const platform::GlyphQuad& q : quads)
        glyphs.push_back({q.left * toClipX - 1.0f, q.top * toClipY - 1.0f, q.right * toClipX - 1.0f,
                          q.bottom * toClipY - 1.0f, q.u0, q.v0, q.u1, q.v1, r, g, b, a});
    const platform::GpuName instances =
        gpu->CreateBuffer(glyphs.data(), glyphs.size() * sizeof(GlyphInstance));

    platform::DrawState state;
    state.vertexProgram = vertexProgram_;
    state.pixelProgram = pixelProgram_;
    state.vertexFormat = format_;
    state.vertexBuffers = {corners_, instances};
    state.strides = {2 * sizeof(float), sizeof(GlyphInstance)};
    state.indexBuffer = indices_;
    state.textures = {atlas_, 0};
    state.targets = {device.backBufferView, 0, 0};
    state.targetWidth = device.width;
    state.targetHeight = device.height;
    state.blend.targets[0] = {platform::BlendFactor::sourceAlpha,
                              platform::BlendFactor::inverseSourceAlpha};
    gpu->DrawIndexed(state, 6, 0, 0, static_cast<uint32_t>(glyphs.size()), 0);
    gpu->DeleteBuffer(instances);
}

void TextRenderer::Release(GraphicsDevice& device) {
    platform::Gpu* gpu = device.Gpu();
    if (gpu) {
        for (platform::GpuName program : {vertexProgram_, pixelProgram_})
            if (program)
                gpu->DeleteProgram(program);
        if (format_)
            gpu->DeleteVertexFormat(format_);
        for (platform::GpuName buffer : {corners_, indices_})
            if (buffer)
                gpu->DeleteBuffer(buffer);
        if (atlas_)
            gpu->DeleteTexture(atlas_);
    }
    vertexProgram_ = pixelProgram_ = format_ = corners_ = indices_ = atlas_ = 0;
    gpuFailed_ = false;
}

} // namespace Trel
