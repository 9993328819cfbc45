/*
 * Creates and releases the device's GPU objects and hands each out as a GraphicsHandle: a type
 * plus an index into that type's table. Creation makes the object through MakeBuffer or gpu_, then
 * Store puts it in a released slot of the same type or appends it. Release picks a per-type
 * release by the handle's type. Each of those empties the table slot and pushes the handle onto
 * releasedHandles, so the next Store of that type reuses the index.
 */
#include "graphics/device_tables.h"
#include "graphics/graphics_device.h"

#include <algorithm>

namespace Trel {

using platform::BlendFactor;
using platform::GpuName;

namespace {

// The unit quad (vertices 0 to 3) and the unit line (4 and 5): position
// x, y, z and texture u, v.
constexpr float quadVertices[6][5] = {
    {-0.5f, 0.5f, 0.0f, 0.0f, 0.0f},  {0.5f, 0.5f, 0.0f, 1.0f, 0.0f},
    {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f}, {0.5f, -0.5f, 0.0f, 1.0f, 1.0f},
    {-0.5f, 0.0f, 0.0f, 0.0f, 0.0f},  {0.5f, 0.0f, 0.0f, 1.0f, 0.0f},
};
// Two triangles over vertices 0 to 3, (0,1,2) and (2,1,3), wound the same way; the line vertices 4
// and 5 are not indexed.
constexpr uint32_t quadIndices[6] = {0, 1, 2, 2, 1, 3};

// With no GPU or zero bytes the GPU is never called and buffer becomes 0, so these cases report
// message and fail just like a failed CreateBuffer. CheckResult returns the failure flag, hence
// the negation.
template <class T>
bool MakeBuffer(platform::Gpu* gpu, const T* data, size_t bytes, GpuName& buffer,
                const char* message) {
    buffer = gpu && bytes > 0 ? gpu->CreateBuffer(data, bytes) : 0;
    return !GraphicsDevice::CheckResult(buffer == 0, message);
}

} // namespace

// Every target of the description gets the same source and destination factor pair.
platform::BlendDescription GraphicsDevice::UniformBlend(BlendFactor source,
                                                        BlendFactor destination) {
    platform::BlendDescription blend;
    blend.targets.fill({source, destination});
    return blend;
}

// Only a released handle of the requested type is taken, since each type indexes its own table.
// Erasing it keeps two later Stores from sharing one index.
bool GraphicsDevice::TakeFreeHandle(GraphicsHandle& handle, int32_t type) {
    const auto found = std::find_if(releasedHandles.begin(), releasedHandles.end(),
                                    [type](const GraphicsHandle& h) { return h.type == type; });
    if (found == releasedHandles.end())
        return false;
    handle = *found;
    releasedHandles.erase(found);
    return true;
}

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
    // Six indices: the quad's two triangles.
    return CreateIndexBuffer(handle, quadIndices, 6);
}

bool GraphicsDevice::CreateConstantBuffer(GraphicsHandle& handle) {
    GpuName buffer;
    // The type is given explicitly because nullptr cannot deduce T. The buffer is made at
    // constantBufferBytes with no initial contents.
    if (!MakeBuffer<uint8_t>(gpu_.get(), nullptr, constantBufferBytes, buffer,
                             "FAILED TO CREATE CONSTANT BUFFER"))
        return false;
    Store(constantBuffers, handle, constantBufferHandle, buffer);
    return true;
}

bool GraphicsDevice::CreateInstanceBuffer(GraphicsHandle& handle, const void* data,
                                          uint32_t byteSize) {
    GpuName buffer;
    // data may be null to only reserve room, as BuildBatches does before UpdateVertexBuffer fills
    // it. The buffer shares the vertex buffer table and type, so SetVertexBuffer binds it and
    // ReleaseVertexBuffer frees it.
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
    // The one texture name serves as both the target's texture and its view.
    Store(renderTargets, handle, renderTargetHandle, RenderTarget{texture, texture});
    return true;
}

// Only a description is stored, with no GPU object, but it still fails without a GPU.
bool GraphicsDevice::CreateRasterizerState(GraphicsHandle& handle, bool wireframe) {
    if (CheckResult(!gpu_, "FAILED TO CREATE RASTERIZER STATE"))
        return false;
    Store(rasterizerStates, handle, rasterizerStateHandle,
          std::optional(platform::RasterizerDescription{wireframe}));
    return true;
}

// Mode 1 adds (one, one); any other mode blends by source alpha over inverse source alpha.
void GraphicsDevice::CreateBlendState(GraphicsHandle& handle, int mode) {
    const auto blend =
        mode == 1 ? UniformBlend(BlendFactor::one, BlendFactor::one)
                  : UniformBlend(BlendFactor::sourceAlpha, BlendFactor::inverseSourceAlpha);
    Store(blendStates, handle, blendStateHandle, std::optional(blend));
}

// Target i adds its source-alpha-weighted colour when modes[i] is 1, and blends over what is there
// otherwise.
void GraphicsDevice::CreateBlendStatePerTarget(GraphicsHandle& handle, const int (&modes)[8]) {
    platform::BlendDescription blend;
    for (size_t i = 0; i < blend.targets.size(); ++i)
        blend.targets[i] = {BlendFactor::sourceAlpha,
                            modes[i] == 1 ? BlendFactor::one : BlendFactor::inverseSourceAlpha};
    Store(blendStates, handle, blendStateHandle, std::optional(blend));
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
    // Only the view is dropped: no GPU object is deleted and the handle is not offered for reuse.
    case backBufferHandle:
        backBufferView = 0;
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
    // Runs for every type, known or not, so the caller's handle is always reset afterwards.
    handle = {};
}

// A null slot (wrong type or range) or a name already 0 returns false, so releasing twice does not
// push one handle twice and give its index to two owners.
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

// A type of -1 returns before Slot, so no type error is printed for it.
bool GraphicsDevice::ReleaseRenderTarget(GraphicsHandle handle) {
    if (handle.type == -1)
        return false;
    auto* target = Slot(renderTargets, handle, renderTargetHandle, "INCORRECT TYPE: RT");
    // An empty target was already released.
    if (!target || target->Empty())
        return false;
    DeleteTexture(target->texture);
    *target = {};
    releasedHandles.push_back(handle);
    return true;
}

void GraphicsDevice::ReleaseRasterizerState(GraphicsHandle handle) {
    auto* state = Slot(rasterizerStates, handle, rasterizerStateHandle, "INCORRECT TYPE: RO");
    // An empty optional was already released; this also keeps the handle from being listed twice.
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

} // namespace Trel
