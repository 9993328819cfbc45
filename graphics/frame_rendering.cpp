#include "graphics/graphics_manager.h"

#include "core/game.h"
#include "core/game_resources.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

namespace Trel {

namespace {
const GraphicsHandle noHandle;
constexpr std::array<float, 4> black{0.0f, 0.0f, 0.0f, 1.0f};
constexpr uint32_t instanceStride = sizeof(SpriteInstance);
} // namespace

void GraphicsManager::Render(const RenderBuffer& buffer, bool loading) {
    if (!device || !device->HasDevice())
        return;
    // Before the frame's own drawing, so that the frame shown last is not
    // held back by it, and drawn only where the frame clears. A level's
    // first frames may have no sprite yet (a logo fading in from nothing, or
    // the loading screen's text still in a buffer): the hold lasts until a
    // frame draws one, the first frame a player sees of the level.
    if (!warmHeld_)
        WarmAWhile();
    else if (!buffer.sprites.empty())
        warmHeld_ = false;
    Draw(buffer, loading);
    device->Present(device->fullscreen ? 1 : 0);
}

void GraphicsManager::QueueWarmUp() {
    // Each image as a plain sprite and as added particles, alone and after
    // a glowing sprite (the glow pass draws what comes after one, its
    // texture in both slots), and as a glowing sprite with its glow
    // texture; alone first, so that each step's glowing sprite was drawn
    // before. Images that bind the same textures are drawn once.
    warmSteps_.clear();
    warmNext_ = 0;
    std::set<std::pair<GraphicsHandle, GraphicsHandle>> glowing;
    std::set<GraphicsHandle> plain;
    const auto& images = game->resources->images;
    for (const auto& [name, image] : images) {
        if (image.texture == noHandle)
            continue;
        const bool newTexture = plain.insert(image.texture).second;
        const auto add = [&](bool afterGlow) {
            for (const WarmDraw draw : {WarmDraw::plain, WarmDraw::particles})
                warmSteps_.push_back({name, afterGlow, draw});
        };
        if (newTexture)
            add(false);
        if (glowing.emplace(image.texture, GetGlowTexture(images, name)).second)
            warmSteps_.push_back({name, false, WarmDraw::glowing});
        if (newTexture)
            add(true);
    }
}

void GraphicsManager::HoldWarmUp() {
    warmHeld_ = true;
}

void GraphicsManager::WarmAWhile() {
    // A quarter of a frame at 60 Hz: steps whose drawing code is built
    // already take a fraction of it. The budget bounds only when a step
    // may start: one that builds takes 30 to 220 ms alone on a software
    // renderer, and its frame waits that long.
    constexpr auto budget = std::chrono::milliseconds(4);
    const auto start = warmClock();
    while (WarmingUp()) {
        Warm(warmSteps_[warmNext_++]);
        if (warmClock() - start >= budget)
            break;
    }
    if (!WarmingUp()) {
        warmSteps_.clear();
        warmNext_ = 0;
    }
}

void GraphicsManager::Warm(const WarmStep& step) {
    // Images are found again by name: a restart may have loaded others.
    const auto& images = game->resources->images;
    const auto found = images.find(step.image);
    if (found == images.end() || found->second.texture == noHandle)
        return;
    const Image& image = found->second;
    // A few pixels in the middle of the screen.
    RenderBuffer unseen;
    unseen.cameraViews.emplace_back();
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    const Vector2 centre;
    const Vector2 dot{0.01f, 0.01f};
    const float turn = 0.0f;
    const auto sprite = [&](bool glow) {
        unseen.sprites.emplace_back(&image, centre.x, centre.y, dot.x, dot.y, turn, 0.0f, white,
                                    0.0f, 0.0f, 1.0f, 1.0f, false, false, 0, glow, white, 1.0f,
                                    false, 0.0f, false);
    };
    if (step.afterGlow)
        sprite(true);
    if (step.draw == WarmDraw::particles)
        unseen.QueueParticles(&image, &centre, &white, &dot, &turn, 1, true, 0.0f, 0, false, false);
    else
        sprite(step.draw == WarmDraw::glowing);
    UpdateCameraMatrices(unseen);
    DrawSprites(unseen);
}

void GraphicsManager::Draw(const RenderBuffer& buffer, bool loading) {
    device->SetFullscreen(fullscreenWanted);
    if (debugDrawing)
        CreateRasterizerStates();
    // The sprites are drawn straight into the window. Composing them in a
    // scene target first changed no pixel: that target is opaque wherever it
    // is, so alpha-blending it onto the back buffer was a copy. The glow
    // target matters only around the sprites that glow: elsewhere it stays
    // black and adding it changes nothing, so it is drawn and added there
    // alone (DrawGlow).
    UpdateCameraMatrices(buffer);
    SelectRasterizer();
    device->clearColour = loading ? black : clearColour;
    device->ClearBackBuffer();
    device->clearColour = black;
    if (!buffer.sprites.empty())
        DrawSprites(buffer);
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
}

void GraphicsManager::DrawSprites(const RenderBuffer& buffer) {
    BuildBatches(buffer);
    BeginSpritePass();
    DrawBatches(0, SceneSpriteShader(), handles[RendererHandle::particleAddPixelShader]);
    DrawGlow();
    frameInstances.Clear();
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

void GraphicsManager::BeginSpritePass() {
    device->SetTopology(platform::Topology::triangleList);
    device->SetBackBufferTarget();
    device->SetVertexShader(handles[RendererHandle::spriteVertexShader]);
}

GraphicsHandle GraphicsManager::SceneSpriteShader() {
    // Drawing into the window alone, the sprite shader's glow and
    // sprites-only outputs go nowhere, yet would be worked out for every
    // pixel of every sprite: a build of the same shader without them draws
    // the same picture for less.
    const GraphicsHandle full = handles[RendererHandle::spritePixelShader];
    if (full == noHandle)
        return full;
    const GraphicsHandle scene = TargetBuild(sceneSpriteShader_, "SpritePShader.hlsl", 0);
    return scene == noHandle ? full : scene;
}

GraphicsHandle GraphicsManager::TargetBuild(ShaderBuild& build, const char* file, int target) {
    if (!build.tried) {
        build.tried = true;
        device->CreatePixelShader(build.handle, ShaderFolder() + file, "PShader", target);
    }
    return build.handle;
}

void GraphicsManager::DrawGlow() {
    // The glow target starts black, each sprite blends its glow output into
    // it (a sprite without glow darkens what lies behind it), and the result
    // is added to the window. Sprites before the first glowing one blend
    // black into black, and nothing but a glowing sprite brightens it, so
    // only the sprites from the first glowing one on are drawn into it, and
    // only the areas around glowing sprites are cleared and added.
    const auto& batches = frameInstances.batches;
    const auto firstGlowing = std::find_if(batches.begin(), batches.end(),
                                           [](const InstanceBatch& batch) { return batch.glow; });
    if (firstGlowing == batches.end())
        return;
    const GraphicsHandle spriteGlow = TargetBuild(glowSpriteShader_, "SpritePShader.hlsl", 1);
    if (spriteGlow == noHandle)
        return;
    const std::vector<platform::PixelRect> areas =
        GlowAreas(frameInstances, frameCameras, static_cast<int>(device->width),
                  static_cast<int>(device->height));
    if (areas.empty())
        return;
    platform::PixelRect around = areas.front();
    for (const platform::PixelRect& area : areas) {
        device->ClearRenderTarget(handles[RendererHandle::glowTarget], area);
        around = Around(around, area);
    }
    device->SetRenderTarget(handles[RendererHandle::glowTarget]);
    device->SetClip(around);
    DrawBatches(static_cast<size_t>(firstGlowing - batches.begin()), spriteGlow,
                TargetBuild(glowParticleShader_, "ParticleAddPShader.hlsl", 1));
    device->SetBlendState(handles[RendererHandle::additiveBlend]);
    for (const platform::PixelRect& area : areas) {
        device->SetClip(area);
        DrawFullScreen(noHandle, handles[RendererHandle::glowTarget]);
    }
    device->SetClip(std::nullopt);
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

void GraphicsManager::DrawBatches(size_t firstBatch, GraphicsHandle spriteShader,
                                  GraphicsHandle additiveShader) {
    // Without room for them (the buffer could not be made) nothing is drawn.
    const auto& batches = frameInstances.batches;
    if (firstBatch >= batches.size() || frameInstances.instances.size() > instanceCapacity)
        return;
    device->SetVertexShader(handles[RendererHandle::spriteVertexShader]);
    device->SetVertexBuffer(instanceBuffer, instanceStride, 1);
    device->SetBlendState(handles[RendererHandle::alphaBlend]);
    device->SetPixelShader(spriteShader);
    bool adding = false;
    for (size_t i = firstBatch; i < batches.size(); ++i) {
        const InstanceBatch& batch = batches[i];
        if (batch.additive != adding) {
            // Additive particles weigh their colour by their alpha themselves.
            adding = batch.additive;
            device->SetBlendState(
                handles[adding ? RendererHandle::additiveBlend : RendererHandle::alphaBlend]);
            // Without an additive shader (it did not compile, or has no
            // output for this pass's target) those particles are left out.
            if (!adding || additiveShader != noHandle)
                device->SetPixelShader(adding ? additiveShader : spriteShader);
        }
        if (adding && additiveShader == noHandle)
            continue;
        // Without glow the texture goes into the glow slot too, though
        // nothing samples it there: a software renderer builds the glow
        // shader's drawing code for the kinds of texture bound in both
        // slots, and what an earlier batch left there would make that pair
        // depend on the order of the frame's sprites, out of the warm-up's
        // reach.
        device->SetTextures(batch.textures[0], batch.glow ? batch.textures[1] : batch.textures[0]);
        device->DrawIndexedInstanced(6, batch.count, 0, 0, batch.first);
    }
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
