#include "graphics/graphics_manager.h"

#include "core/game.h"
#include "core/game_resources.h"

#include <algorithm>

namespace Trel {

namespace {
const GraphicsHandle noHandle;
constexpr std::array<float, 4> black{0.0f, 0.0f, 0.0f, 1.0f};
constexpr uint32_t instanceStride = sizeof(SpriteInstance);
} // namespace

void GraphicsManager::Render(const RenderBuffer& buffer, bool loading) {
    if (!device || !device->HasDevice())
        return;
    device->SetFullscreen(fullscreenWanted);
    if (debugDrawing)
        CreateRasterizerStates();
    // The sprites are drawn straight into the window. Composing them in a
    // scene target first changed no pixel: that target is opaque wherever it
    // is, so alpha-blending it onto the back buffer was a copy. The glow
    // target is drawn and added only on frames where something glows; on
    // others it stays black and adding it changes nothing either. The window
    // cannot be a draw target beside a texture, so a frame that glows draws
    // its sprites into the scene target and copies that in.
    UpdateCameraMatrices(buffer);
    SelectRasterizer();
    bool glows = false;
    if (!buffer.sprites.empty()) {
        BuildBatches(buffer);
        glows = std::any_of(frameInstances.batches.begin(), frameInstances.batches.end(),
                            [](const InstanceBatch& batch) { return batch.glow; });
    }
    device->clearColour = loading ? black : clearColour;
    if (glows)
        device->ClearRenderTarget(handles[RendererHandle::sceneTarget]);
    else
        device->ClearBackBuffer();
    device->clearColour = black;
    if (!buffer.sprites.empty()) {
        BeginSpritePass(glows);
        DrawBatches();
        if (glows) {
            device->SetBlendState(handles[RendererHandle::alphaBlend]);
            DrawFullScreen(noHandle, handles[RendererHandle::sceneTarget]);
            device->SetBlendState(handles[RendererHandle::additiveBlend]);
            DrawFullScreen(noHandle, handles[RendererHandle::glowTarget]);
        }
    }
    device->SetBlendState(handles[RendererHandle::alphaBlend]);
    device->SetBackBufferTarget();
    if (!buffer.texts.empty())
        DrawTexts(buffer);
    if (debugDrawing && game->debugDraw) {
        DebugDraw& debug = *game->debugDraw;
        debug.BeginPass(*this);
        debug.BuildBuffers(*this, buffer);
        debug.Render(*this);
    }
    device->Present(device->fullscreen ? 1 : 0);
}

void GraphicsManager::UpdateCameraMatrices(const RenderBuffer& buffer) {
    frameCameras = MakeFrameCameras(buffer.cameraViews, static_cast<float>(device->width),
                                    static_cast<float>(device->height));
    device->UpdateConstantBuffer(handles[RendererHandle::cameraBuffer],
                                 frameCameras.matrices.data(), sizeof frameCameras.matrices);
}

void GraphicsManager::CreateRasterizerStates() {
    if (device->HasRasterizerState())
        return;
    solidRasterizer = static_cast<int32_t>(handles.size());
    handles.emplace_back();
    device->CreateRasterizerState(handles.back(), false);
    wireframeRasterizer = static_cast<int32_t>(handles.size());
    handles.emplace_back();
    device->CreateRasterizerState(handles.back(), true);
}

void GraphicsManager::SelectRasterizer() {
    if (device->HasRasterizerState())
        device->SetRasterizerState(handles[static_cast<size_t>(solidRasterizer)]);
}

void GraphicsManager::BeginSpritePass(bool glows) {
    device->SetTopology(platform::Topology::triangleList);
    if (glows) {
        device->ClearRenderTarget(handles[RendererHandle::glowTarget]);
        device->SetRenderTargets(handles[RendererHandle::sceneTarget],
                                 handles[RendererHandle::glowTarget]);
    } else {
        device->SetBackBufferTarget();
    }
    spriteShader_ = SpritePixelShader(glows);
    device->SetVertexShader(handles[RendererHandle::spriteVertexShader]);
    device->SetPixelShader(spriteShader_);
}

GraphicsHandle GraphicsManager::SpritePixelShader(bool glows) {
    // Drawing into the window alone, the sprite shader's glow and
    // sprites-only outputs go nowhere, yet would be worked out for every
    // pixel of every sprite: a build of the same shader without them draws
    // the same picture for less.
    const GraphicsHandle full = handles[RendererHandle::spritePixelShader];
    if (glows || full == noHandle)
        return full;
    if (!sceneOnlySpriteShaderTried_) {
        sceneOnlySpriteShaderTried_ = true;
        device->CreatePixelShader(sceneOnlySpriteShader_, ShaderFolder() + "SpritePShader.hlsl",
                                  "PShader", true);
    }
    return sceneOnlySpriteShader_ == noHandle ? full : sceneOnlySpriteShader_;
}

void GraphicsManager::BuildBatches(const RenderBuffer& buffer) {
    BuildInstanceBatches(buffer, frameCameras, game->resources->images, frameInstances);
    const std::vector<SpriteInstance>& instances = frameInstances.instances;
    if (instances.empty())
        return;
    if (instances.size() > instanceCapacity) {
        // Room for twice as many, so a growing scene makes few buffers.
        device->Release(instanceBuffer);
        instanceCapacity = 0;
        const size_t capacity = std::max<size_t>(instances.size() * 2, 1024);
        if (!device->CreateInstanceBuffer(instanceBuffer, nullptr,
                                          static_cast<uint32_t>(capacity * instanceStride)))
            return;
        instanceCapacity = capacity;
    }
    device->UpdateVertexBuffer(instanceBuffer, instances.data(), instances.size() * instanceStride);
}

void GraphicsManager::DrawBatches() {
    // Without room for them (the buffer could not be made) nothing is drawn.
    const bool drawable =
        !frameInstances.batches.empty() && frameInstances.instances.size() <= instanceCapacity;
    if (drawable) {
        device->SetVertexBuffer(instanceBuffer, instanceStride, 1);
        device->SetBlendState(handles[RendererHandle::alphaBlend]);
    }
    bool adding = false;
    for (const InstanceBatch& batch : frameInstances.batches) {
        if (!drawable)
            break;
        if (batch.additive != adding) {
            // Additive particles weigh their colour by their alpha themselves.
            adding = batch.additive;
            device->SetBlendState(
                handles[adding ? RendererHandle::additiveBlend : RendererHandle::alphaBlend]);
            device->SetPixelShader(adding ? handles[RendererHandle::particleAddPixelShader]
                                          : spriteShader_);
        }
        if (batch.glow)
            device->SetTextures(batch.textures[0], batch.textures[1]);
        else
            device->SetTexture(0, batch.textures[0]);
        device->DrawIndexedInstanced(6, batch.count, 0, 0, batch.first);
    }
    frameInstances.Clear();
    device->UnbindRenderTargets();
}

void GraphicsManager::DrawFullScreen(GraphicsHandle destination, GraphicsHandle source) {
    device->UnbindRenderTargets();
    device->SetTopology(platform::Topology::triangleList);
    device->SetRenderTargetTexture(0, source, "INCORRECT TYPE: RENDER TARGET AS TEXTURE");
    if (destination == noHandle)
        device->SetBackBufferTarget();
    else
        device->SetRenderTarget(destination);
    device->SetVertexShader(handles[RendererHandle::basicVertexShader]);
    device->SetPixelShader(handles[RendererHandle::basicPixelShader]);
    device->DrawIndexed(6, 0, 0);
    if (destination != noHandle)
        device->UnbindRenderTargets();
}

void GraphicsManager::DrawTexts(const RenderBuffer& buffer) {
    const float width = static_cast<float>(device->width);
    const float height = static_cast<float>(device->height);
    for (const TextDrawRequest& request : buffer.texts) {
        Vector2 pixel{request.x, request.y};
        if (!request.screenSpace) {
            if (!frameCameras.CanDraw(request.cameraIndex))
                continue;
            pixel = frameCameras.WorldToPixels(request.cameraIndex, pixel, width, height);
        }
        text.DrawString(*device, request.font, request.size, request.text, pixel.x, pixel.y,
                        request.color);
    }
}

} // namespace Trel
