#include "graphics/graphics_device.h"

#include "core/console_log.h"
#include "graphics/resource_lock.h"
#include "graphics/window.h"
#include "platform/message_box.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
// No GPU takes more than this; what a GPU takes is checked before decoding.
#define STBI_MAX_DIMENSIONS 32768
#include <stb/stb_image.h>

namespace Trel {

using platform::AttributeType;
using platform::BlendFactor;
using platform::GpuName;

namespace {

constexpr uint32_t constantBufferBytes = 512;

// The unit quad (vertices 0 to 3) and the unit line (4 and 5): position
// x, y, z and texture u, v.
constexpr float quadVertices[6][5] = {
    {-0.5f, 0.5f, 0.0f, 0.0f, 0.0f},  {0.5f, 0.5f, 0.0f, 1.0f, 0.0f},
    {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f}, {0.5f, -0.5f, 0.0f, 1.0f, 1.0f},
    {-0.5f, 0.0f, 0.0f, 0.0f, 0.0f},  {0.5f, 0.0f, 0.0f, 1.0f, 0.0f},
};
constexpr uint32_t quadIndices[6] = {0, 1, 2, 2, 1, 3};

struct FormatInfo {
    AttributeType type;
    int components;
    uint32_t bytes;
};

std::optional<FormatInfo> InfoOfFormat(int format) {
    switch (format) {
    case GpuFormat::r32g32b32a32Float:
        return FormatInfo{AttributeType::float32, 4, 16};
    case GpuFormat::r32g32b32Float:
        return FormatInfo{AttributeType::float32, 3, 12};
    case GpuFormat::r32g32Float:
        return FormatInfo{AttributeType::float32, 2, 8};
    case GpuFormat::r32Float:
        return FormatInfo{AttributeType::float32, 1, 4};
    case GpuFormat::r32Uint:
        return FormatInfo{AttributeType::uint32, 1, 4};
    case GpuFormat::r8Uint:
        return FormatInfo{AttributeType::uint8, 1, 1};
    default:
        return std::nullopt;
    }
}

platform::BlendDescription UniformBlend(BlendFactor source, BlendFactor destination) {
    platform::BlendDescription blend;
    blend.targets.fill({source, destination});
    return blend;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

void WriteLog(const char* name, const std::string& log) {
    std::ofstream file(name, std::ios::trunc);
    file << log;
}

} // namespace

GraphicsDevice::GraphicsDevice() : mainThread_(std::this_thread::get_id()) {}

GraphicsDevice::~GraphicsDevice() {
    ReleaseAll();
}

bool GraphicsDevice::Initialize(Window& window) {
    if (gpu_)
        return true;
    mainThread_ = std::this_thread::get_id();
    width = static_cast<uint32_t>(std::max(window.width, 0));
    height = static_cast<uint32_t>(std::max(window.height, 0));
    desktopWidth = window.desktopWidth;
    desktopHeight = window.desktopHeight;
    windowedWidth = static_cast<float>(width);
    windowedHeight = static_cast<float>(height);
    windowObject = &window;

    std::unique_ptr<platform::Gpu> gpu;
    std::string why;
    try {
        gpu = window.Native().CreateGpu();
    } catch (const std::exception& error) {
        why = error.what();
    }
    if (CheckResult(!gpu, "FAILED TO CREATE CONSTANT SWAP CHAIN")) {
        if (!why.empty())
            ConsolePrintLine(why, ConsoleColor::grey, ConsoleColor::black);
        return false;
    }

    // A software renderer stands where the original asked about a card
    // without video memory of its own.
    if (platform::IsSoftwareRenderer(gpu->RendererName()) &&
        !platform::AskYesNo("Graphics Card Compatibility",
                            "This graphics card is not recommended for this game.\n Do you want "
                            "to continue anyway?"))
        return false;
    gpu_ = std::move(gpu);

    backBufferView = gpu_->CreateRenderTexture(static_cast<int>(width), static_cast<int>(height));
    CheckResult(backBufferView == 0, "FAILED TO CREATE RENDER TARGET");
    SetBackBufferTarget();

    defaultBlend_ = UniformBlend(BlendFactor::one, BlendFactor::inverseSourceAlpha);
    state_.blend = defaultBlend_;
    return true;
}

bool GraphicsDevice::TakeFreeHandle(GraphicsHandle& handle, int32_t type) {
    const auto found = std::find_if(releasedHandles.begin(), releasedHandles.end(),
                                    [type](const GraphicsHandle& h) { return h.type == type; });
    if (found == releasedHandles.end())
        return false;
    handle = *found;
    releasedHandles.erase(found);
    return true;
}

template <class T>
void GraphicsDevice::Store(std::vector<T>& table, GraphicsHandle& handle, int32_t type, T value) {
    GraphicsHandle taken;
    if (TakeFreeHandle(taken, type)) {
        table[static_cast<size_t>(taken.index)] = std::move(value);
        handle = taken;
        return;
    }
    table.push_back(std::move(value));
    handle = {type, static_cast<int32_t>(table.size() - 1)};
}

template <class T>
T* GraphicsDevice::Slot(std::vector<T>& table, GraphicsHandle handle, int32_t type,
                        const std::string& message) {
    if (handle.type != type || handle.index < 0 ||
        static_cast<size_t>(handle.index) >= table.size()) {
        ReportError(message);
        return nullptr;
    }
    return &table[static_cast<size_t>(handle.index)];
}

bool GraphicsDevice::CompileStage(platform::ShaderStage stage, const std::string& path,
                                  const std::string& entry, GpuName& program,
                                  std::vector<platform::ShaderInput>* inputs) {
    const bool vertex = stage == platform::ShaderStage::vertex;
    platform::CompiledShader compiled;
    std::string source;
    if (ReadFile(path, source))
        compiled = platform::CompileHlsl(source, entry, stage, path);
    else
        compiled.log = path + ": cannot open the file\n";
    if (!compiled.ok) {
        WriteLog(vertex ? "VSOUT.log" : "PSOUT.log", compiled.log);
        ReportError(vertex ? "FAILED TO COMPILE VERTEX SHADER :: CHECK VSOUT.log"
                           : "FAILED TO COMPILE PIXEL SHADER :: CHECK PSOUT.log");
        return false;
    }
    std::string log;
    program = gpu_ ? gpu_->CreateProgram(stage, compiled.glsl, log) : 0;
    if (CheckResult(program == 0,
                    vertex ? "FAILED TO CREATE VERTEX SHADER" : "FAILED TO CREATE PIXEL SHADER")) {
        WriteLog(vertex ? "VSOUT.log" : "PSOUT.log", log);
        return false;
    }
    if (inputs)
        *inputs = std::move(compiled.inputs);
    return true;
}

bool GraphicsDevice::CreateVertexShader(GraphicsHandle& handle, const std::string& path,
                                        const std::vector<InstanceElement>& elements,
                                        const std::string& entry) {
    GpuName program = 0;
    std::vector<platform::ShaderInput> inputs;
    if (!CompileStage(platform::ShaderStage::vertex, path, entry, program, &inputs))
        return false;

    // The quad's position and uv in slot 0, then the instance elements
    // packed one after another in slot 1.
    struct Element {
        std::string semantic;
        platform::VertexAttribute attribute;
    };
    std::vector<Element> layout = {
        {"POSITION0", {0, 0, AttributeType::float32, 3, 0, false}},
        {"TEXCOORD0", {0, 0, AttributeType::float32, 2, 12, false}},
    };
    bool valid = true;
    uint32_t offset = 0;
    for (const InstanceElement& element : elements) {
        const auto info = InfoOfFormat(element.format);
        if (!info) {
            valid = false;
            break;
        }
        layout.push_back({platform::CanonicalSemantic(element.semantic, element.semanticIndex),
                          {0, 1, info->type, info->components, offset, element.perInstance}});
        offset += info->bytes;
    }
    std::vector<platform::VertexAttribute> attributes;
    for (const platform::ShaderInput& input : inputs) {
        const auto match = std::find_if(layout.begin(), layout.end(), [&](const Element& e) {
            return e.semantic == input.semantic;
        });
        if (match == layout.end()) {
            valid = false;
            break;
        }
        platform::VertexAttribute attribute = match->attribute;
        attribute.location = input.location;
        attributes.push_back(attribute);
    }
    const GpuName format = valid ? gpu_->CreateVertexFormat(attributes) : 0;
    if (CheckResult(format == 0, "FAILED TO CREATE INPUT LAYOUT")) {
        gpu_->DeleteProgram(program);
        return false;
    }
    Store(vertexShaders, handle, vertexShaderHandle, VertexShaderEntry{program, format});
    return true;
}

bool GraphicsDevice::CreatePixelShader(GraphicsHandle& handle, const std::string& path,
                                       const std::string& entry) {
    GpuName program = 0;
    if (!CompileStage(platform::ShaderStage::pixel, path, entry, program, nullptr))
        return false;
    Store(pixelShaders, handle, pixelShaderHandle, program);
    return true;
}

bool GraphicsDevice::LoadTexture(GraphicsHandle& handle, const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The header alone first: a few bytes can declare an image that takes
    // seconds and gigabytes to decode, only for the GPU to refuse it.
    if (gpu_ && stbi_info(path.c_str(), &w, &h, &channels) &&
        std::max(w, h) > gpu_->MaxTextureSize()) {
        ReportError("TEXTURE TOO LARGE: " + path + " is " + std::to_string(w) + " x " +
                    std::to_string(h) + ", over this GPU's " +
                    std::to_string(gpu_->MaxTextureSize()));
        return false;
    }
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels || !gpu_) {
        stbi_image_free(pixels);
        ReportError("FAILED TO LOAD TEXTURE: " + path);
        return false;
    }
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    if (std::this_thread::get_id() == mainThread_)
        return CreateTexture(handle, w, h, rgba.data());

    // GL belongs to the main thread: take the slot now, upload later.
    std::lock_guard lock(resourceMutex);
    Store(textures, handle, textureHandle, GpuName{0});
    pendingTextures_.push_back({static_cast<size_t>(handle.index), w, h, std::move(rgba)});
    hasPendingTextures_ = true;
    return true;
}

bool GraphicsDevice::CreateTexture(GraphicsHandle& handle, int w, int h, const uint8_t* rgba) {
    const GpuName texture = gpu_ ? gpu_->CreateTexture(w, h, rgba) : 0;
    if (texture == 0) {
        ReportError("FAILED TO CREATE TEXTURE");
        return false;
    }
    std::lock_guard lock(resourceMutex);
    Store(textures, handle, textureHandle, texture);
    return true;
}

void GraphicsDevice::UploadPendingTextures() {
    if (!hasPendingTextures_)
        return;
    std::lock_guard lock(resourceMutex);
    for (const PendingTexture& pending : pendingTextures_) {
        textures[pending.slot] =
            gpu_->CreateTexture(pending.width, pending.height, pending.pixels.data());
        if (textures[pending.slot] == 0)
            ReportError("FAILED TO CREATE TEXTURE");
    }
    pendingTextures_.clear();
    hasPendingTextures_ = false;
}

namespace {
template <class T>
bool MakeBuffer(platform::Gpu* gpu, const T* data, size_t bytes, GpuName& buffer,
                const char* message) {
    buffer = gpu && bytes > 0 ? gpu->CreateBuffer(data, bytes) : 0;
    return !GraphicsDevice::CheckResult(buffer == 0, message);
}
} // namespace

bool GraphicsDevice::CreateQuadVertexBuffer(GraphicsHandle& handle) {
    GpuName buffer;
    if (!MakeBuffer(gpu_.get(), quadVertices, sizeof(quadVertices), buffer,
                    "FAILED TO CREATE VERTEX BUFFER"))
        return false;
    Store(vertexBuffers, handle, vertexBufferHandle, buffer);
    return true;
}

bool GraphicsDevice::CreateIndexBuffer(GraphicsHandle& handle, const uint32_t* indices,
                                       uint32_t count) {
    GpuName buffer;
    if (!MakeBuffer(gpu_.get(), indices, count * sizeof(uint32_t), buffer,
                    "FAILED TO CREATE INDEX BUFFER"))
        return false;
    Store(indexBuffers, handle, indexBufferHandle, buffer);
    return true;
}

bool GraphicsDevice::CreateQuadIndexBuffer(GraphicsHandle& handle) {
    return CreateIndexBuffer(handle, quadIndices, 6);
}

bool GraphicsDevice::CreateConstantBuffer(GraphicsHandle& handle) {
    GpuName buffer;
    if (!MakeBuffer<uint8_t>(gpu_.get(), nullptr, constantBufferBytes, buffer,
                             "FAILED TO CREATE CONSTANT BUFFER"))
        return false;
    Store(constantBuffers, handle, constantBufferHandle, buffer);
    return true;
}

bool GraphicsDevice::CreateInstanceBuffer(GraphicsHandle& handle, const void* data,
                                          uint32_t byteSize) {
    GpuName buffer;
    if (!MakeBuffer(gpu_.get(), static_cast<const uint8_t*>(data), byteSize, buffer,
                    "FAILED TO CREATE INSTANCE BUFFER"))
        return false;
    Store(vertexBuffers, handle, vertexBufferHandle, buffer);
    return true;
}

bool GraphicsDevice::CreateRenderTarget(GraphicsHandle& handle) {
    const GpuName texture =
        gpu_ ? gpu_->CreateRenderTexture(static_cast<int>(width), static_cast<int>(height)) : 0;
    if (CheckResult(texture == 0, "FAILED TO GET ADDRESS OF RT TEXTURE2D"))
        return false;
    Store(renderTargets, handle, renderTargetHandle, RenderTarget{texture, texture});
    return true;
}

bool GraphicsDevice::CreateRasterizerState(GraphicsHandle& handle, bool wireframe) {
    if (CheckResult(!gpu_, "FAILED TO CREATE RASTERIZER STATE"))
        return false;
    Store(rasterizerStates, handle, rasterizerStateHandle,
          std::optional(platform::RasterizerDescription{wireframe}));
    return true;
}

void GraphicsDevice::CreateBlendState(GraphicsHandle& handle, int mode) {
    const auto blend =
        mode == 1 ? UniformBlend(BlendFactor::one, BlendFactor::one)
                  : UniformBlend(BlendFactor::sourceAlpha, BlendFactor::inverseSourceAlpha);
    Store(blendStates, handle, blendStateHandle, std::optional(blend));
}

void GraphicsDevice::CreateBlendStatePerTarget(GraphicsHandle& handle, const int (&modes)[8]) {
    platform::BlendDescription blend;
    for (size_t i = 0; i < blend.targets.size(); ++i)
        blend.targets[i] = {BlendFactor::sourceAlpha,
                            modes[i] == 1 ? BlendFactor::one : BlendFactor::inverseSourceAlpha};
    Store(blendStates, handle, blendStateHandle, std::optional(blend));
}

bool GraphicsDevice::HasRasterizerState() const {
    return std::any_of(rasterizerStates.begin(), rasterizerStates.end(),
                       [](const auto& state) { return state.has_value(); });
}

void GraphicsDevice::SetVertexShader(GraphicsHandle handle) {
    if (auto* entry = Slot(vertexShaders, handle, vertexShaderHandle, "INCORRECT TYPE: VS")) {
        state_.vertexProgram = entry->program;
        state_.vertexFormat = entry->layout;
    }
}

void GraphicsDevice::SetPixelShader(GraphicsHandle handle) {
    if (auto* program = Slot(pixelShaders, handle, pixelShaderHandle, "INCORRECT TYPE: PS"))
        state_.pixelProgram = *program;
}

void GraphicsDevice::SetTextures(GraphicsHandle first, GraphicsHandle second) {
    SetTexture(0, first);
    SetTexture(1, second);
}

void GraphicsDevice::SetTexture(uint32_t slot, GraphicsHandle handle) {
    auto* texture = Slot(textures, handle, textureHandle, "INCORRECT TYPE: TEXTURE");
    if (texture && slot < state_.textures.size())
        state_.textures[slot] = *texture;
}

void GraphicsDevice::SetRenderTargetTexture(uint32_t slot, GraphicsHandle handle,
                                            const std::string& message) {
    auto* target = Slot(renderTargets, handle, renderTargetHandle, message);
    if (target && slot < state_.textures.size())
        state_.textures[slot] = target->view;
}

void GraphicsDevice::SetVertexBuffer(GraphicsHandle handle, uint32_t stride, uint32_t slot) {
    auto* buffer = Slot(vertexBuffers, handle, vertexBufferHandle, "INCORRECT TYPE: VB");
    if (buffer && slot < state_.vertexBuffers.size()) {
        state_.vertexBuffers[slot] = *buffer;
        state_.strides[slot] = stride;
    }
}

void GraphicsDevice::SetIndexBuffer(GraphicsHandle handle) {
    if (auto* buffer = Slot(indexBuffers, handle, indexBufferHandle, "INCORRECT TYPE: IB"))
        state_.indexBuffer = *buffer;
}

void GraphicsDevice::SetConstantBuffer(GraphicsHandle handle) {
    if (auto* buffer = Slot(constantBuffers, handle, constantBufferHandle, "INCORRECT TYPE: CB"))
        state_.constantBuffer = *buffer;
}

void GraphicsDevice::SetRenderTarget(GraphicsHandle handle) {
    if (auto* target = Slot(renderTargets, handle, renderTargetHandle, "INCORRECT TYPE: RT")) {
        state_.targets = {target->view, 0, 0};
        state_.targetWidth = width;
        state_.targetHeight = height;
    }
}

void GraphicsDevice::SetRenderTargets(GraphicsHandle first, GraphicsHandle second,
                                      GraphicsHandle third) {
    const GraphicsHandle handles[] = {first, second, third};
    state_.targets = {};
    for (size_t i = 0; i < 3; ++i)
        if (auto* target =
                Slot(renderTargets, handles[i], renderTargetHandle, "INCORRECT TYPE: RT"))
            state_.targets[i] = target->view;
    state_.targetWidth = width;
    state_.targetHeight = height;
}

void GraphicsDevice::SetBackBufferTarget() {
    state_.targets = {backBufferView, 0, 0};
    state_.targetWidth = width;
    state_.targetHeight = height;
}

void GraphicsDevice::SetBackBufferTargets(GraphicsHandle second) {
    SetBackBufferTarget();
    if (auto* target = Slot(renderTargets, second, renderTargetHandle, "INCORRECT TYPE: RT"))
        state_.targets[1] = target->view;
}

void GraphicsDevice::UnbindRenderTargets() {
    state_.targets = {};
}

void GraphicsDevice::SetRasterizerState(GraphicsHandle handle) {
    auto* state =
        Slot(rasterizerStates, handle, rasterizerStateHandle, "INCORRECT TYPE: RASTERIZER");
    if (state && *state) {
        state_.hasRasterizer = true;
        state_.rasterizer = **state;
    }
}

void GraphicsDevice::SetBlendState(GraphicsHandle handle) {
    auto* blend = Slot(blendStates, handle, blendStateHandle, "INCORRECT TYPE: BLEND STATE");
    if (blend && *blend)
        state_.blend = **blend;
}

void GraphicsDevice::SetTopology(platform::Topology topology) {
    state_.topology = topology;
}

void GraphicsDevice::UpdateConstantBuffer(GraphicsHandle handle, const void* data, size_t bytes) {
    auto* buffer = Slot(constantBuffers, handle, constantBufferHandle, "INCORRECT TYPE: CB");
    if (buffer && *buffer && gpu_)
        gpu_->UpdateBuffer(*buffer, data, std::min<size_t>(bytes, constantBufferBytes));
}

void GraphicsDevice::ClearRenderTarget(GraphicsHandle handle) {
    auto* target = Slot(renderTargets, handle, renderTargetHandle, "INCORRECT TYPE: RT");
    if (target && target->texture && gpu_)
        gpu_->ClearTexture(target->texture, clearColour);
}

void GraphicsDevice::ClearBackBuffer() {
    if (gpu_ && backBufferView)
        gpu_->ClearTexture(backBufferView, clearColour);
}

void GraphicsDevice::UpdateVertexBuffer(GraphicsHandle handle, const void* data, size_t bytes) {
    auto* buffer = Slot(vertexBuffers, handle, vertexBufferHandle, "INCORRECT TYPE: VB");
    if (buffer && *buffer && gpu_ && bytes > 0)
        gpu_->UpdateBuffer(*buffer, data, bytes);
}

void GraphicsDevice::Draw(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex,
                          uint32_t instances, uint32_t startInstance) {
    if (!gpu_)
        return;
    UploadPendingTextures();
    gpu_->DrawIndexed(state_, indexCount, startIndex, baseVertex, instances, startInstance);
}

void GraphicsDevice::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) {
    Draw(indexCount, startIndex, baseVertex, 1, 0);
}

void GraphicsDevice::DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount,
                                          uint32_t startIndex, int32_t baseVertex,
                                          uint32_t startInstance) {
    Draw(indexCount, startIndex, baseVertex, instanceCount, startInstance);
}

void GraphicsDevice::Present(int syncInterval) {
    if (!gpu_)
        return;
    UploadPendingTextures();
    gpu_->Present(backBufferView, width, height, syncInterval);
}

std::vector<uint8_t> GraphicsDevice::ReadBackBuffer() {
    if (!gpu_ || !backBufferView)
        return {};
    return gpu_->ReadTexture(backBufferView, width, height);
}

void GraphicsDevice::Release(GraphicsHandle& handle) {
    switch (handle.type) {
    case vertexShaderHandle:
        ReleaseVertexShader(handle);
        break;
    case pixelShaderHandle:
        ReleasePixelShader(handle);
        break;
    case textureHandle:
        ReleaseTexture(handle);
        break;
    case vertexBufferHandle:
        ReleaseVertexBuffer(handle);
        break;
    case indexBufferHandle:
        ReleaseIndexBuffer(handle);
        break;
    case constantBufferHandle:
        ReleaseConstantBuffer(handle);
        break;
    case renderTargetHandle:
        ReleaseRenderTarget(handle);
        break;
    case backBufferHandle:
        if (gpu_ && backBufferView) {
            DeleteTexture(backBufferView);
            backBufferView = 0;
        }
        break;
    case rasterizerStateHandle:
        ReleaseRasterizerState(handle);
        break;
    case blendStateHandle:
        ReleaseBlendState(handle);
        break;
    default:
        break;
    }
    handle = {};
}

void GraphicsDevice::ReleaseVertexShader(GraphicsHandle handle) {
    auto* entry = Slot(vertexShaders, handle, vertexShaderHandle, "INCORRECT TYPE: VS");
    if (!entry || (entry->program == 0 && entry->layout == 0))
        return;
    DeleteProgram(entry->program);
    gpu_->DeleteVertexFormat(entry->layout);
    if (state_.vertexFormat == entry->layout)
        state_.vertexFormat = 0;
    *entry = {};
    releasedHandles.push_back(handle);
}

void GraphicsDevice::ReleasePixelShader(GraphicsHandle handle) {
    auto* program = Slot(pixelShaders, handle, pixelShaderHandle, "INCORRECT TYPE: PS");
    if (!program || *program == 0)
        return;
    DeleteProgram(*program);
    *program = 0;
    releasedHandles.push_back(handle);
}

void GraphicsDevice::ReleaseTexture(GraphicsHandle handle) {
    std::lock_guard lock(resourceMutex);
    auto* texture = Slot(textures, handle, textureHandle, "INCORRECT TYPE: TEXTURE");
    if (!texture)
        return;
    const auto pending =
        std::find_if(pendingTextures_.begin(), pendingTextures_.end(),
                     [&](const PendingTexture& p) { return p.slot == size_t(handle.index); });
    if (*texture == 0 && pending == pendingTextures_.end())
        return;
    if (pending != pendingTextures_.end())
        pendingTextures_.erase(pending);
    if (*texture)
        DeleteTexture(*texture);
    *texture = 0;
    releasedHandles.push_back(handle);
}

void GraphicsDevice::DeleteBuffer(GpuName buffer) {
    gpu_->DeleteBuffer(buffer);
    for (GpuName& bound : state_.vertexBuffers)
        if (bound == buffer)
            bound = 0;
    if (state_.indexBuffer == buffer)
        state_.indexBuffer = 0;
    if (state_.constantBuffer == buffer)
        state_.constantBuffer = 0;
}

void GraphicsDevice::DeleteTexture(GpuName texture) {
    gpu_->DeleteTexture(texture);
    for (GpuName& bound : state_.textures)
        if (bound == texture)
            bound = 0;
    for (GpuName& bound : state_.targets)
        if (bound == texture)
            bound = 0;
}

void GraphicsDevice::DeleteProgram(GpuName program) {
    gpu_->DeleteProgram(program);
    if (state_.vertexProgram == program)
        state_.vertexProgram = 0;
    if (state_.pixelProgram == program)
        state_.pixelProgram = 0;
}

bool GraphicsDevice::ReleaseBufferSlot(GpuName* buffer) {
    if (!buffer || *buffer == 0)
        return false;
    DeleteBuffer(*buffer);
    *buffer = 0;
    return true;
}

void GraphicsDevice::ReleaseVertexBuffer(GraphicsHandle handle) {
    if (ReleaseBufferSlot(Slot(vertexBuffers, handle, vertexBufferHandle, "INCORRECT TYPE: VB")))
        releasedHandles.push_back(handle);
}

void GraphicsDevice::ReleaseIndexBuffer(GraphicsHandle handle) {
    if (ReleaseBufferSlot(Slot(indexBuffers, handle, indexBufferHandle, "INCORRECT TYPE: IB")))
        releasedHandles.push_back(handle);
}

void GraphicsDevice::ReleaseConstantBuffer(GraphicsHandle handle) {
    if (ReleaseBufferSlot(
            Slot(constantBuffers, handle, constantBufferHandle, "INCORRECT TYPE: CB")))
        releasedHandles.push_back(handle);
}

bool GraphicsDevice::ReleaseRenderTarget(GraphicsHandle handle) {
    if (handle.type == -1)
        return false;
    auto* target = Slot(renderTargets, handle, renderTargetHandle, "INCORRECT TYPE: RT");
    if (!target || target->Empty())
        return false;
    DeleteTexture(target->texture);
    *target = {};
    releasedHandles.push_back(handle);
    return true;
}

void GraphicsDevice::ReleaseRasterizerState(GraphicsHandle handle) {
    auto* state = Slot(rasterizerStates, handle, rasterizerStateHandle, "INCORRECT TYPE: RO");
    if (!state || !*state)
        return;
    state->reset();
    releasedHandles.push_back(handle);
}

void GraphicsDevice::ReleaseBlendState(GraphicsHandle handle) {
    auto* blend = Slot(blendStates, handle, blendStateHandle, "INCORRECT TYPE: BM");
    if (!blend || !*blend)
        return;
    blend->reset();
    releasedHandles.push_back(handle);
}

void GraphicsDevice::ReleaseAll() {
    if (!gpu_)
        return;
    if (windowObject)
        windowObject->Native().SetFullscreen(false);
    for (const VertexShaderEntry& entry : vertexShaders) {
        gpu_->DeleteProgram(entry.program);
        gpu_->DeleteVertexFormat(entry.layout);
    }
    for (GpuName program : pixelShaders)
        gpu_->DeleteProgram(program);
    for (GpuName texture : textures)
        gpu_->DeleteTexture(texture);
    for (const auto* table : {&vertexBuffers, &indexBuffers, &constantBuffers})
        for (GpuName buffer : *table)
            gpu_->DeleteBuffer(buffer);
    for (const RenderTarget& target : renderTargets)
        gpu_->DeleteTexture(target.texture);
    vertexShaders.clear();
    pixelShaders.clear();
    textures.clear();
    vertexBuffers.clear();
    indexBuffers.clear();
    constantBuffers.clear();
    renderTargets.clear();
    rasterizerStates.clear();
    blendStates.clear();
    releasedHandles.clear();
    pendingTextures_.clear();
    hasPendingTextures_ = false;
    gpu_->DeleteTexture(backBufferView);
    backBufferView = 0;
    state_ = {};
    gpu_.reset();
}

void GraphicsDevice::RebuildBackBuffer(uint32_t newWidth, uint32_t newHeight,
                                       const std::string& messagePrefix) {
    UnbindRenderTargets();
    DeleteTexture(backBufferView);
    backBufferView =
        gpu_->CreateRenderTexture(static_cast<int>(newWidth), static_cast<int>(newHeight));
    CheckResult(backBufferView == 0, messagePrefix + "(BACKBUFFER)");
    width = newWidth;
    height = newHeight;
    SetBackBufferTarget();
    if (windowObject) {
        windowObject->width = static_cast<int32_t>(newWidth);
        windowObject->height = static_cast<int32_t>(newHeight);
    }
    // Every live target comes back in its own slot at the new size, so the
    // holders' handles stay valid; released slots stay released and queued.
    for (RenderTarget& target : renderTargets) {
        if (target.Empty())
            continue;
        DeleteTexture(target.texture);
        target = {};
        const GpuName texture =
            gpu_->CreateRenderTexture(static_cast<int>(newWidth), static_cast<int>(newHeight));
        if (!CheckResult(texture == 0, "FAILED TO GET ADDRESS OF RT TEXTURE2D"))
            target = {texture, texture};
    }
}

void GraphicsDevice::SetFullscreen(bool wanted) {
    if (wanted == fullscreen) {
        switching = false;
        return;
    }
    if (!gpu_ || switching)
        return;
    fullscreen = wanted;
    switching = true;
    platform::NativeWindow* native = windowObject ? &windowObject->Native() : nullptr;
    if (!wanted && native)
        native->SetFullscreen(false);
    const float w = wanted ? desktopWidth : windowedWidth;
    const float h = wanted ? desktopHeight : windowedHeight;
    RebuildBackBuffer(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                      "FAILED TO SWITCH FULL SCREEN MODE: ");
    if (!native)
        return;
    if (wanted) {
        native->SetFullscreen(true);
        native->ConfineCursor();
    } else {
        native->Maximize();
    }
}

void GraphicsDevice::Resize(uint32_t lParam) {
    const uint32_t newWidth = lParam & 0xFFFFu;
    const uint32_t newHeight = (lParam >> 16) & 0xFFFFu;
    if (!gpu_ || switching || newWidth == 0 || newHeight == 0)
        return;
    RebuildBackBuffer(newWidth, newHeight, "FAILED TO CHANGE SCREEN SIZE: ");
}

void GraphicsDevice::OnActivate(uint32_t wParam) {
    if (!windowObject)
        return;
    platform::NativeWindow& native = windowObject->Native();
    const bool activated = (wParam & 0xFFFFu) != 0;
    if (fullscreen && activated) {
        native.Restore();
        native.SetFullscreen(true);
        native.ConfineCursor();
    } else if (fullscreen) {
        native.SetFullscreen(false);
        native.Minimize();
    } else if (activated) {
        native.Maximize();
    }
}

bool GraphicsDevice::CheckResult(bool failed, const std::string& message) {
    if (failed)
        ReportError(message);
    return failed;
}

void GraphicsDevice::ReportError(const std::string& message) {
    ConsolePrintLine("##", ConsoleColor::grey, ConsoleColor::black);
    ConsolePrint("## GRAPHICS ERROR: ", ConsoleColor::lightRed, ConsoleColor::black);
    ConsolePrintLine(message, ConsoleColor::grey, ConsoleColor::lightRed);
    ConsolePrintLine("##", ConsoleColor::grey, ConsoleColor::black);
}

} // namespace Trel
