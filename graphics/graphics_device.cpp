/*
 * Wraps a platform::Gpu. It keeps per-type tables of GPU names and records bindings in the state_
 * block, which is passed to the GPU with each draw. The Set methods resolve a handle through Slot
 * and copy its name into state_; a wrong-type or out-of-range handle leaves state_ unchanged. The
 * Delete helpers free a GPU object and zero every binding of its name, so a freed name is not
 * drawn with. Draw, Present, updates, clears and reads return early until Initialize has made the
 * GPU.
 */
#include "graphics/graphics_device.h"

#include "core/console_log.h"
#include "graphics/device_tables.h"
#include "graphics/window.h"
#include "platform/message_box.h"

#include <algorithm>

namespace Trel {

using platform::BlendFactor;
using platform::GpuName;

GraphicsDevice::GraphicsDevice() : mainThread_(std::this_thread::get_id()) {}

// Every GPU object is freed while the GPU still exists.
GraphicsDevice::~GraphicsDevice() {
    ReleaseAll();
}

bool GraphicsDevice::Initialize(Window& window) {
    // A second call keeps the existing GPU and sizes and reports success.
    if (gpu_)
        return true;
    mainThread_ = std::this_thread::get_id();
    // Negative sizes become 0 before the unsigned cast instead of wrapping to a huge width.
    width = static_cast<uint32_t>(std::max(window.width, 0));
    height = static_cast<uint32_t>(std::max(window.height, 0));
    desktopWidth = window.desktopWidth;
    desktopHeight = window.desktopHeight;
    windowedWidth = static_cast<float>(width);
    windowedHeight = static_cast<float>(height);
    windowObject = &window;

    std::unique_ptr<platform::Gpu> gpu;
    std::string why;
    // An exception from CreateGpu is turned into the ordinary failure path, and its text is
    // printed after the error block.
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
    if (platform::IsSoftwareRenderer(gpu->RendererName())) {
        // Any answer but yes gives up; the local gpu is destroyed, gpu_ stays null, and a later
        // Initialize asks again.
        cardAnswer = platform::AskYesNo(window.Native(), "Graphics Card Compatibility",
                                        "This graphics card is not recommended for this game.\n "
                                        "Do you want to continue anyway?");
        if (cardAnswer != platform::Answer::yes)
            return false;
    }
    // The GPU is kept only after every check has passed, so a failed Initialize leaves none.
    gpu_ = std::move(gpu);

    backBufferView = platform::windowTarget;
    SetBackBufferTarget();

    // The blend in effect until a blend state is set.
    state_.blend = UniformBlend(BlendFactor::one, BlendFactor::inverseSourceAlpha);
    return true;
}

// Released rasterizer slots are empty optionals and do not count.
bool GraphicsDevice::HasRasterizerState() const {
    return std::any_of(rasterizerStates.begin(), rasterizerStates.end(),
                       [](const auto& state) { return state.has_value(); });
}

// The program and its vertex layout are bound together, from one entry.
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

// A slot past the state's texture array is ignored without any report, unlike a wrong handle.
void GraphicsDevice::SetTexture(uint32_t slot, GraphicsHandle handle) {
    auto* texture = Slot(textures, handle, textureHandle, "INCORRECT TYPE: TEXTURE");
    if (texture && slot < state_.textures.size())
        state_.textures[slot] = *texture;
}

// The caller supplies the message, so the report names its own use.
void GraphicsDevice::SetRenderTargetTexture(uint32_t slot, GraphicsHandle handle,
                                            const std::string& message) {
    auto* target = Slot(renderTargets, handle, renderTargetHandle, message);
    if (target && slot < state_.textures.size())
        state_.textures[slot] = target->view;
}

// Each slot keeps its own stride; DrawBatches binds instances at slot 1.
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

// Only the first target is bound and the others cleared. The size is the device's, since
// CreateRenderTarget makes every target at width by height.
void GraphicsDevice::SetRenderTarget(GraphicsHandle handle) {
    if (auto* target = Slot(renderTargets, handle, renderTargetHandle, "INCORRECT TYPE: RT")) {
        state_.targets = {target->view, 0, 0};
        state_.targetWidth = width;
        state_.targetHeight = height;
    }
}

// A bad handle leaves only its own slot at 0; the rest are still bound.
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

void GraphicsDevice::UnbindRenderTargets() {
    state_.targets = {};
}

// nullopt turns clipping off.
void GraphicsDevice::SetClip(const std::optional<platform::PixelRect>& rect) {
    state_.clip = rect;
}

void GraphicsDevice::SetRasterizerState(GraphicsHandle handle) {
    auto* state =
        Slot(rasterizerStates, handle, rasterizerStateHandle, "INCORRECT TYPE: RASTERIZER");
    // An empty (released) state is skipped, keeping the previous rasterizer.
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
    // The size is clamped to the buffer's, so a larger upload is cut short instead of running past
    // it.
    if (buffer && *buffer && gpu_)
        gpu_->UpdateBuffer(*buffer, data, std::min<size_t>(bytes, constantBufferBytes));
}

void GraphicsDevice::ClearRenderTarget(GraphicsHandle handle) {
    auto* target = Slot(renderTargets, handle, renderTargetHandle, "INCORRECT TYPE: RT");
    if (target && target->texture && gpu_)
        gpu_->ClearTexture(target->texture, clearColour);
}

void GraphicsDevice::ClearRenderTarget(GraphicsHandle handle, const platform::PixelRect& area) {
    auto* target = Slot(renderTargets, handle, renderTargetHandle, "INCORRECT TYPE: RT");
    if (!target || !target->texture || !gpu_)
        return;
    // The area is clamped to the target: a left of -20 becomes 0 and a right of width + 5 becomes
    // width.
    const platform::PixelRect inside{std::clamp(area.left, 0, static_cast<int>(width)),
                                     std::clamp(area.top, 0, static_cast<int>(height)),
                                     std::clamp(area.right, 0, static_cast<int>(width)),
                                     std::clamp(area.bottom, 0, static_cast<int>(height))};
    gpu_->ClearTextureArea(target->texture, inside, clearColour);
}

void GraphicsDevice::ClearBackBuffer() {
    if (gpu_ && backBufferView)
        gpu_->ClearTexture(backBufferView, clearColour);
}

void GraphicsDevice::UpdateVertexBuffer(GraphicsHandle handle, const void* data, size_t bytes) {
    auto* buffer = Slot(vertexBuffers, handle, vertexBufferHandle, "INCORRECT TYPE: VB");
    // A zero-byte update is skipped.
    if (buffer && *buffer && gpu_ && bytes > 0)
        gpu_->UpdateBuffer(*buffer, data, bytes);
}

void GraphicsDevice::Draw(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex,
                          uint32_t instances, uint32_t startInstance) {
    if (!gpu_)
        return;
    // Pending textures are uploaded before a draw can sample them.
    UploadPendingTextures();
    gpu_->DrawIndexed(state_, indexCount, startIndex, baseVertex, instances, startInstance);
}

void GraphicsDevice::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) {
    // One instance, starting at instance 0.
    Draw(indexCount, startIndex, baseVertex, 1, 0);
}

void GraphicsDevice::DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount,
                                          uint32_t startIndex, int32_t baseVertex,
                                          uint32_t startInstance) {
    // The instance count moves from second place here to fourth in Draw.
    Draw(indexCount, startIndex, baseVertex, instanceCount, startInstance);
}

void GraphicsDevice::Present(int syncInterval) {
    if (!gpu_)
        return;
    UploadPendingTextures();
    gpu_->Present(syncInterval);
}

std::vector<uint8_t> GraphicsDevice::ReadBackBuffer() {
    if (!gpu_ || !backBufferView)
        return {};
    return gpu_->ReadTexture(backBufferView, width, height);
}

// The name is zeroed wherever state_ binds it, so no later draw uses the freed buffer.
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

// A render target's texture is also its view, so it is cleared from target slots as well as
// texture slots.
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

// Tables and state_ are emptied and gpu_ is reset last, after every object is deleted; with gpu_
// null, Initialize can run again.
void GraphicsDevice::ReleaseAll() {
    if (!gpu_)
        return;
    // Full screen is left by the window itself when it goes.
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
    backBufferView = 0;
    state_ = {};
    gpu_.reset();
}

// Returns failed unchanged so callers can write if (CheckResult(...)) return.
bool GraphicsDevice::CheckResult(bool failed, const std::string& message) {
    if (failed)
        ReportError(message);
    return failed;
}

// The message is framed by two lines of ## on the console.
void GraphicsDevice::ReportError(const std::string& message) {
    ConsolePrintLine("##", ConsoleColor::grey, ConsoleColor::black);
    ConsolePrint("## GRAPHICS ERROR: ", ConsoleColor::lightRed, ConsoleColor::black);
    ConsolePrintLine(message, ConsoleColor::grey, ConsoleColor::lightRed);
    ConsolePrintLine("##", ConsoleColor::grey, ConsoleColor::black);
}

} // namespace Trel
