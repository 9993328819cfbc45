#pragma once

#include "core/graphics_handle.h"
#include "graphics/frame_cameras.h"
#include "graphics/graphics_device.h"
#include "graphics/instance_batch.h"
#include "graphics/text_renderer.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Trel {

class Window;
struct RenderBuffer;

// Where each of the renderer's resources sits in GraphicsManager::handles.
// The frame addresses them by these positions, so set-up keeps every one in
// place even when its creation fails.
namespace RendererHandle {
constexpr size_t basicVertexShader = 0;
constexpr size_t basicPixelShader = 1;
constexpr size_t spriteVertexShader = 2;
constexpr size_t spritePixelShader = 3;
constexpr size_t particleAddPixelShader = 4;
constexpr size_t bloomVertexShader = 5;
constexpr size_t bloomPixelShader = 6;
constexpr size_t horizontalBlurVertexShader = 7;
constexpr size_t horizontalBlurPixelShader = 8;
constexpr size_t verticalBlurVertexShader = 9;
constexpr size_t verticalBlurPixelShader = 10;
constexpr size_t quadVertexBuffer = 11;
constexpr size_t quadIndexBuffer = 12;
constexpr size_t cameraBuffer = 13;
constexpr size_t sceneTarget = 14;
constexpr size_t glowTarget = 15;
constexpr size_t compositeTarget = 16;
constexpr size_t spritesTarget = 17;
constexpr size_t spareTarget = 18;
constexpr size_t alphaBlend = 19;
constexpr size_t additiveBlend = 20;
constexpr size_t perTargetBlend = 21;
constexpr size_t count = 22;
} // namespace RendererHandle

// Positions in GraphicsManager::debugHandles.
namespace DebugHandle {
constexpr size_t vertexShader = 0;
constexpr size_t pixelShader = 1;
constexpr size_t lineIndices = 2;
constexpr size_t boxIndices = 3;
constexpr size_t arrowHeadIndices = 4;
constexpr size_t count = 5;
} // namespace DebugHandle

// The renderer: made once per process, it keeps its shaders, buffers, render
// targets and states for every run. Tests derive from it to see what the
// game asks of it.
class GraphicsManager {
  public:
    GraphicsManager();
    virtual ~GraphicsManager();
    GraphicsManager(const GraphicsManager&) = delete;
    GraphicsManager& operator=(const GraphicsManager&) = delete;

    // Starts the device and makes every resource; false when the device
    // cannot start.
    virtual bool Initialize(Window& window);
    // Makes the resources of handles and debugHandles, each at its position.
    void SetupDefaults();
    // Draws one frame and presents it: sprites (already sorted by depth)
    // onto the back buffer and, around those that glow, into the glow
    // target, which is added there; then the texts. loading: the loading
    // screen's black background.
    virtual void Render(const RenderBuffer& buffer, bool loading);
    // Lines up draws of every loaded image, unseen, each way a frame can
    // draw it. A software renderer makes the code for each kind of draw the
    // first time it meets it, 30 to 220 ms apiece: drawn before the frames
    // after a level's first frame with a sprite (HoldWarmUp), it is made
    // behind frames a player already sees, and ready for later levels'
    // first frames. Those frames pay for it: each carries steps for up to
    // 4 ms and the step that crosses them, and one step that builds takes
    // far longer alone. On the splash screen, 2 to 9 frames from the third
    // to about the twelfth take 40 to 265 ms where they take 6 to 15, 200
    // to 580 ms in all, with the driver's and the game's caches warm too.
    void QueueWarmUp();
    // Whatever of the warm-up is left waits until after the next frame that
    // draws a sprite: the first frame a player sees of a level builds only
    // what it shows. A level that draws no sprite leaves the rest to the
    // next level's first frame.
    void HoldWarmUp();
    bool WarmingUp() const { return warmNext_ < warmSteps_.size(); }
    // The clock a frame's warm-up is timed on; tests set one of their own.
    std::function<std::chrono::steady_clock::time_point()> warmClock =
        std::chrono::steady_clock::now;
    virtual void SetFullscreen(bool fullscreen);
    // Releases everything the renderer made, then the device.
    virtual void Shutdown();

    // The HLSL files' folder: "Shaders" in the data folder.
    static std::string ShaderFolder();

    // The steps of Render.
    void UpdateCameraMatrices(const RenderBuffer& buffer);
    void CreateRasterizerStates();
    void SelectRasterizer();
    void BeginSpritePass();
    void BuildBatches(const RenderBuffer& buffer);
    // The frame's batches from firstBatch on, into the bound target, with
    // the pixel shader for sprites and the one for additive particles.
    void DrawBatches(size_t firstBatch, GraphicsHandle spriteShader, GraphicsHandle additiveShader);
    // Draws the glow target around the glowing sprites and adds it there.
    void DrawGlow();
    // destination (-1, -1) is the back buffer.
    void DrawFullScreen(GraphicsHandle destination, GraphicsHandle source);
    void DrawTexts(const RenderBuffer& buffer);

    std::unique_ptr<GraphicsDevice> device;
    std::array<float, 4> clearColour{0.508f, 0.508f, 0.508f, 1.0f};
    // Set every frame while the editor cursor is active.
    bool debugDrawing = false;
    bool fullscreenWanted = false;
    // Positions in handles, once the first debug frame made the states.
    int32_t solidRasterizer = -1;
    int32_t wireframeRasterizer = -1;
    std::vector<GraphicsHandle> debugHandles;
    std::vector<GraphicsHandle> handles;
    // Fonts and glyphs of every text drawn; when it failed to start, its
    // failure was reported once and no text is drawn.
    TextRenderer text;
    // The frame being drawn: its camera matrices, and its instances and
    // batches (empty between frames).
    FrameCameras frameCameras;
    FrameInstances frameInstances;
    // Every frame's instances go into this one buffer, made larger when a
    // frame needs more room than it has; kept for the whole run.
    GraphicsHandle instanceBuffer;
    size_t instanceCapacity = 0;

  private:
    // A build of a renderer pixel shader that writes one of its targets
    // alone, made on the first frame that needs it; (-1, -1) until then or
    // when it failed.
    struct ShaderBuild {
        GraphicsHandle handle;
        bool tried = false;
    };
    GraphicsHandle TargetBuild(ShaderBuild& build, const char* file, int target);
    // Render's drawing of the buffer, without the warm-up or the present.
    void Draw(const RenderBuffer& buffer, bool loading);
    // The buffer's sprites and particles, with their glow.
    void DrawSprites(const RenderBuffer& buffer);

    // One draw of the warm-up: an image drawn one way, after a glowing
    // sprite of it or alone. Each asks the driver for little it did not
    // build for the steps before (mostly one kind of draw, as a software
    // renderer tells them apart), so that no frame waits for many.
    enum class WarmDraw { plain, glowing, particles };
    struct WarmStep {
        std::string image;
        bool afterGlow;
        WarmDraw draw;
    };
    // Steps until 4 ms are spent, one at least: the last may take far
    // longer, if it builds.
    void WarmAWhile();
    void Warm(const WarmStep& step);
    // The sprite pixel shader the window is drawn with.
    GraphicsHandle SceneSpriteShader();

    ShaderBuild sceneSpriteShader_;
    ShaderBuild glowSpriteShader_;
    ShaderBuild glowParticleShader_;
    std::vector<WarmStep> warmSteps_;
    size_t warmNext_ = 0;
    bool warmHeld_ = false;
};

} // namespace Trel
