/*
 * Starts the graphics device and builds the renderer's fixed set of GPU resources, then frees them
 * all on shutdown. Initialize creates the device on first use, and only after the device starts
 * does SetupDefaults make the resources and the text renderer start. SetupDefaults appends to
 * handles and debugHandles in the exact order of the RendererHandle and DebugHandle positions, so
 * the frame can index them directly. Shutdown releases every handle, the instance buffer and the
 * per-target shader builds before the device itself is destroyed.
 */
#include "graphics/graphics_manager.h"

#include "core/console_log.h"
#include "core/game.h"

#include <iostream>

namespace Trel {

namespace {

// Built once on the first call; the sprite vertex shader's entry copies it.
const std::vector<InstanceElement>& SpriteInstanceElements() {
    static const std::vector<InstanceElement> elements = {
        {"COLOR", GpuFormat::r32g32b32a32Float}, {"TRANS", GpuFormat::r32g32Float},
        {"SCALE", GpuFormat::r32g32Float},       {"THETA", GpuFormat::r32Float},
        {"UVONE", GpuFormat::r32g32Float},       {"UVTWO", GpuFormat::r32g32Float},
        {"CINDEX", GpuFormat::r32Uint},          {"GLOW", GpuFormat::r32g32b32a32Float},
        {"GINTENSITY", GpuFormat::r32Float},     {"GENABLED", GpuFormat::r8Uint},
    };
    return elements;
}

// The sprite elements without the texture coordinates and the glow, for the debug vertex shader.
const std::vector<InstanceElement>& DebugInstanceElements() {
    static const std::vector<InstanceElement> elements = {
        {"COLOR", GpuFormat::r32g32b32a32Float}, {"TRANS", GpuFormat::r32g32Float},
        {"SCALE", GpuFormat::r32g32Float},       {"THETA", GpuFormat::r32Float},
        {"CINDEX", GpuFormat::r32Uint},
    };
    return elements;
}

// One shader file; a vertex shader names the per-instance elements it takes
// after the quad's position and texture coordinate.
struct ShaderFile {
    const char* file;
    bool vertex;
    std::vector<InstanceElement> elements;
};

// The renderer's shaders, in handle order from position 0.
const std::vector<ShaderFile>& RendererShaders() {
    // The order here fixes positions 0 to 10 of RendererHandle; inserting or moving an entry
    // shifts every later handle the frame looks up.
    static const std::vector<ShaderFile> shaders = {
        {"BasicVShader.hlsl", true, {}},
        {"BasicPShader.hlsl", false, {}},
        {"SpriteVShader.hlsl", true, SpriteInstanceElements()},
        {"SpritePShader.hlsl", false, {}},
        {"ParticleAddPShader.hlsl", false, {}},
        {"BloomVShader.hlsl", true, {{"THRESHOLD", GpuFormat::r32Float}}},
        {"BloomPShader.hlsl", false, {}},
        {"HorizBlurVShader.hlsl", true, {{"SCREEN", GpuFormat::r32Float}}},
        {"HorizBlurPShader.hlsl", false, {}},
        {"VertBlurVShader.hlsl", true, {{"SCREEN", GpuFormat::r32Float}}},
        {"VertBlurPShader.hlsl", false, {}},
    };
    return shaders;
}

// Appends a handle that names nothing and returns it for its creation to
// fill, so that a failed creation still holds its position.
GraphicsHandle& Append(std::vector<GraphicsHandle>& list) {
    return list.emplace_back();
}

// The return value is dropped: a failed shader leaves its handle naming nothing while still
// holding its position in the list.
void CreateShader(GraphicsDevice& device, GraphicsHandle& handle, const ShaderFile& shader) {
    const std::string path = GraphicsManager::ShaderFolder() + shader.file;
    if (shader.vertex)
        device.CreateVertexShader(handle, path, shader.elements, "VShader");
    else
        device.CreatePixelShader(handle, path, "PShader");
}

} // namespace

GraphicsManager::GraphicsManager() = default;
GraphicsManager::~GraphicsManager() = default;

std::string GraphicsManager::ShaderFolder() {
    // The trailing slash lets a bare file name be appended directly.
    return game->exeFolder + game->dataFolder + "Shaders/";
}

bool GraphicsManager::Initialize(Window& window) {
    if (!device)
        device = std::make_unique<GraphicsDevice>();
    // A second call reports success without making the resources again.
    if (device->HasDevice()) {
        std::cout << "GRAPHICS ALREADY EXISTS" << std::endl;
        return true;
    }
    if (!device->Initialize(window)) {
        std::cout << "FAILED TO INITIALIZE GRAPHICS" << std::endl;
        return false;
    }
    std::cout << "INITIALIZED GRAPHICS" << std::endl;
    SetupDefaults();
    text.Start();
    return true;
}

void GraphicsManager::SetupDefaults() {
    // Positions 0 to 10, then 11, 12 and 13 for the quad buffers and the camera buffer.
    for (const ShaderFile& shader : RendererShaders())
        CreateShader(*device, Append(handles), shader);
    device->CreateQuadVertexBuffer(Append(handles));
    device->CreateQuadIndexBuffer(Append(handles));
    device->CreateConstantBuffer(Append(handles));

    CreateShader(*device, Append(debugHandles),
                 {"DebugVShader.hlsl", true, DebugInstanceElements()});
    CreateShader(*device, Append(debugHandles), {"DebugPShader.hlsl", false, {}});
    // Line strips through the quad's vertices: the unit line, the box
    // outline and the arrow head.
    static constexpr uint32_t line[] = {4, 5};
    static constexpr uint32_t box[] = {0, 1, 1, 3, 2, 3, 2, 0};
    static constexpr uint32_t arrowHead[] = {0, 1, 1, 3, 3, 0};
    // The line indices 4 and 5 need the quad vertex buffer to hold vertices past the four corners
    // 0 to 3.
    device->CreateIndexBuffer(Append(debugHandles), line, std::size(line));
    device->CreateIndexBuffer(Append(debugHandles), box, std::size(box));
    device->CreateIndexBuffer(Append(debugHandles), arrowHead, std::size(arrowHead));

    // The quad and the cameras stay bound for the whole run.
    constexpr uint32_t quadVertexStride = 20;
    // A stride of 20 bytes per quad vertex is the size of five 32-bit floats.
    device->SetVertexBuffer(handles[RendererHandle::quadVertexBuffer], quadVertexStride, 0);
    device->SetIndexBuffer(handles[RendererHandle::quadIndexBuffer]);
    device->SetConstantBuffer(handles[RendererHandle::cameraBuffer]);
    device->SetVertexShader(handles[RendererHandle::spriteVertexShader]);
    device->SetPixelShader(handles[RendererHandle::spritePixelShader]);

    // Inclusive bounds: 14 to 18 makes five render targets; the loop variable only counts them.
    for (size_t target = RendererHandle::sceneTarget; target <= RendererHandle::spareTarget;
         ++target)
        device->CreateRenderTarget(Append(handles));
    // Mode 0 (alpha blending) lands at position 19, mode 1 (additive) at 20.
    device->CreateBlendState(Append(handles), 0);
    device->CreateBlendState(Append(handles), 1);
    // Target 1 adds, every other target blends by source alpha.
    static constexpr int perTarget[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    device->CreateBlendStatePerTarget(Append(handles), perTarget);

    ConsolePrintLine("SETUP GRAPHICS DEFAULTS", ConsoleColor::grey, ConsoleColor::black);
}

void GraphicsManager::SetFullscreen(bool fullscreen) {
    if (device)
        device->SetFullscreen(fullscreen);
}

void GraphicsManager::Shutdown() {
    if (!device)
        return;
    // Every handle is released through its reference, including those whose creation failed.
    for (GraphicsHandle& handle : handles)
        device->Release(handle);
    for (GraphicsHandle& handle : debugHandles)
        device->Release(handle);
    device->Release(instanceBuffer);
    instanceCapacity = 0;
    // Clearing tried lets the next run build these shaders again on the first frame that needs
    // them.
    for (ShaderBuild* build : {&sceneSpriteShader_, &glowSpriteShader_, &glowParticleShader_}) {
        device->Release(build->handle);
        build->tried = false;
    }
    text.Release(*device);
    // The last step frees whatever the device still holds; resetting the pointer makes later
    // SetFullscreen and Shutdown calls do nothing.
    device->ReleaseAll();
    device.reset();
}

} // namespace Trel
