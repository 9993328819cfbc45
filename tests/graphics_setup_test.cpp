#include "core/game_resources.h"
#include "core/image.h"
#include "data_folder.h"
#include "game_fixture.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_buffer.h"
#include "graphics/window.h"
#include "platform/message_box.h"
#include "platform/null/null_gpu.h"
#include "platform/null/null_window.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace Trel {
namespace {

using testing::ConsoleCapture;
using testing::Count;
using testing::TempDataFolder;
using testing::TestGame;

// The folder of the built game, whose "Data" holds the shipped shaders.
std::string GameFolder() {
    return std::filesystem::path(TREL_GAME_PATH).parent_path().string();
}

// The kinds the renderer's resources must have, by position.
const int32_t rendererTypes[RendererHandle::count] = {
    vertexShaderHandle, pixelShaderHandle,    vertexShaderHandle, pixelShaderHandle,
    pixelShaderHandle,  vertexShaderHandle,   pixelShaderHandle,  vertexShaderHandle,
    pixelShaderHandle,  vertexShaderHandle,   pixelShaderHandle,  vertexBufferHandle,
    indexBufferHandle,  constantBufferHandle, renderTargetHandle, renderTargetHandle,
    renderTargetHandle, renderTargetHandle,   renderTargetHandle, blendStateHandle,
    blendStateHandle,   blendStateHandle,
};
const int32_t debugTypes[DebugHandle::count] = {
    vertexShaderHandle, pixelShaderHandle, indexBufferHandle, indexBufferHandle, indexBufferHandle,
};

// A graphics manager started on a window of the given kind, with the game's
// executable folder set to exeFolder; the console and standard output are
// captured while it starts.
struct SetupHarness {
    SetupHarness(std::unique_ptr<platform::NativeWindow> native, const std::string& exeFolder)
        : window(std::move(native)) {
        t.game->exeFolder = exeFolder;
        t.game->dataFolder = "/Data/";
        previousAnswerer =
            platform::SetYesNoAnswerer([](const std::string&, const std::string&) { return true; });
    }
    ~SetupHarness() {
        if (graphics.device)
            graphics.Shutdown();
        platform::SetYesNoAnswerer(previousAnswerer);
    }

    bool Start() {
        ::testing::internal::CaptureStdout();
        const bool started = graphics.Initialize(window);
        out += ::testing::internal::GetCapturedStdout();
        return started;
    }
    std::string Log() const { return capture.console.text; }

    TestGame t;
    ConsoleCapture capture;
    Window window;
    GraphicsManager graphics;
    std::string out;
    platform::YesNoAnswerer previousAnswerer;
};

std::unique_ptr<platform::NullWindow> NullWindow() {
    return std::make_unique<platform::NullWindow>(64, 36);
}

// Each handle names an object of its position's kind, or nothing at all.
void ExpectKinds(const std::vector<GraphicsHandle>& handles, const int32_t* types, size_t count,
                 size_t firstMade, const char* list) {
    ASSERT_EQ(handles.size(), count) << list;
    for (size_t i = 0; i < count; ++i) {
        if (i < firstMade) {
            EXPECT_EQ(handles[i], GraphicsHandle{}) << list << " " << i;
        } else {
            EXPECT_EQ(handles[i].type, types[i]) << list << " " << i;
            EXPECT_GE(handles[i].index, 0) << list << " " << i;
        }
    }
}

TEST(GraphicsSetup, MakesEveryResourceAtItsPositionFromTheShippedShaders) {
    SetupHarness h(NullWindow(), GameFolder());
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(Count(h.Log(), "GRAPHICS ERROR"), 0) << h.Log();
    ExpectKinds(h.graphics.handles, rendererTypes, RendererHandle::count, 0, "renderer");
    ExpectKinds(h.graphics.debugHandles, debugTypes, DebugHandle::count, 0, "debug");
    EXPECT_NE(h.out.find("INITIALIZED GRAPHICS"), std::string::npos) << h.out;
    EXPECT_EQ(Count(h.Log(), "SETUP GRAPHICS DEFAULTS"), 1) << h.Log();
    EXPECT_TRUE(h.graphics.text.Started());

    // A second start is refused politely and makes nothing new.
    const std::vector<GraphicsHandle> made = h.graphics.handles;
    ASSERT_TRUE(h.Start());
    EXPECT_NE(h.out.find("GRAPHICS ALREADY EXISTS"), std::string::npos) << h.out;
    EXPECT_EQ(h.graphics.handles, made);
    EXPECT_EQ(Count(h.Log(), "SETUP GRAPHICS DEFAULTS"), 1) << h.Log();
}

TEST(GraphicsSetup, WithoutShadersEveryOtherResourceIsStillMade) {
    TempDataFolder empty;
    SetupHarness h(NullWindow(), empty.exeFolder.string());
    ASSERT_TRUE(h.Start());
    const std::string log = h.Log();
    EXPECT_EQ(Count(log, "FAILED TO COMPILE VERTEX SHADER"), 6) << log;
    EXPECT_EQ(Count(log, "FAILED TO COMPILE PIXEL SHADER"), 7) << log;
    ExpectKinds(h.graphics.handles, rendererTypes, RendererHandle::count,
                RendererHandle::quadVertexBuffer, "renderer");
    ExpectKinds(h.graphics.debugHandles, debugTypes, DebugHandle::count, DebugHandle::lineIndices,
                "debug");
    EXPECT_EQ(Count(log, "SETUP GRAPHICS DEFAULTS"), 1) << log;
}

TEST(GraphicsSetup, ADeviceThatCannotStartFailsTheStart) {
    auto native = NullWindow();
    native->gpuAvailable = false;
    SetupHarness h(std::move(native), GameFolder());
    EXPECT_FALSE(h.Start());
    EXPECT_NE(h.out.find("FAILED TO INITIALIZE GRAPHICS"), std::string::npos) << h.out;
    EXPECT_EQ(h.out.find("INITIALIZED GRAPHICS\n"), std::string::npos) << h.out;
    EXPECT_TRUE(h.graphics.handles.empty());
}

TEST(GraphicsSetup, ShutdownReleasesEveryResourceAndTheDevice) {
    SetupHarness h(NullWindow(), GameFolder());
    ASSERT_TRUE(h.Start());
    h.graphics.Shutdown();
    EXPECT_EQ(h.graphics.device, nullptr);
    for (const GraphicsHandle& handle : h.graphics.handles)
        EXPECT_EQ(handle, GraphicsHandle{});
    for (const GraphicsHandle& handle : h.graphics.debugHandles)
        EXPECT_EQ(handle, GraphicsHandle{});
}

// What a software renderer makes its drawing code for: the programs, the
// target, the blending, whether a clip applies and the textures the pixel
// program samples. Every program samples slot 0; only those written for a
// glow texture sample slot 1.
using DrawKind =
    std::tuple<platform::GpuName, platform::GpuName, platform::GpuName, platform::BlendFactor,
               platform::BlendFactor, bool, platform::GpuName, platform::GpuName>;

DrawKind KindOf(const platform::NullGpu& gpu, const platform::DrawState& state) {
    const auto source = gpu.sources.find(state.pixelProgram);
    const bool readsGlow =
        source != gpu.sources.end() && source->second.find("binding = 1") != std::string::npos;
    return {state.vertexProgram,
            state.pixelProgram,
            state.targets[0],
            state.blend.targets[0].source,
            state.blend.targets[0].destination,
            state.clip.has_value(),
            state.textures[0],
            readsGlow ? state.textures[1] : 0};
}

// The warm-up, drawn before the frames after a level's first frame with a
// sprite, draws every kind of draw a frame of the loaded images makes,
// whatever the frame's order: a later level's first frame then makes the
// driver build nothing.
TEST(GraphicsSetup, WarmUpDrawsEveryKindOfDrawAFrameOfTheLoadedImagesMakes) {
    SetupHarness h(NullWindow(), GameFolder());
    ASSERT_TRUE(h.Start());
    platform::NullGpu& gpu = *static_cast<platform::NullWindow&>(h.window.Native()).LastGpu();
    GraphicsDevice& device = *h.graphics.device;
    auto& images = h.t.game->resources->images;
    const uint8_t white[4] = {255, 255, 255, 255};
    const auto add = [&](const std::string& name, GraphicsHandle texture) -> const Image* {
        Image& image = images[name];
        image = Image(name, texture);
        return &image;
    };
    const auto texture = [&] {
        GraphicsHandle made;
        EXPECT_TRUE(device.CreateTexture(made, 1, 1, white));
        return made;
    };
    // "a" glows with its own glow image, "c" with itself; "b" and "b too"
    // share a texture.
    const Image* a = add("a", texture());
    add("a_glow", texture());
    const Image* b = add("b", texture());
    add("b too", b->texture);
    const Image* c = add("c", texture());

    // A level's first frames may have no sprite yet (a logo fading in from
    // nothing, a text alone): they do not start the warm-up, and neither
    // does the first frame with a sprite, which draws only its own. A step
    // or more comes before each frame after it.
    h.graphics.QueueWarmUp();
    h.graphics.HoldWarmUp();
    RenderBuffer textOnly;
    textOnly.texts.emplace_back();
    textOnly.texts.back().text = "a";
    gpu.draws.clear();
    for (int frame = 0; frame < 3; ++frame)
        h.graphics.Render(frame == 2 ? textOnly : RenderBuffer(), false);
    EXPECT_TRUE(gpu.draws.empty());
    RenderBuffer first;
    first.cameraViews.emplace_back();
    first.sprites.emplace_back(c, 0.0f, 0.0f, 0.2f, 0.2f, 0.0f, 0.0f, Color{1.0f, 1.0f, 1.0f, 1.0f},
                               0.0f, 0.0f, 1.0f, 1.0f, false, false, 0, false,
                               Color{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, false, 0.0f, false);
    h.graphics.Render(first, false);
    const size_t firstDraws = gpu.draws.size();
    EXPECT_GE(firstDraws, 1u);
    EXPECT_TRUE(h.graphics.WarmingUp());
    const RenderBuffer empty;
    gpu.draws.clear();
    for (int frame = 0; frame < 100 && h.graphics.WarmingUp(); ++frame)
        h.graphics.Render(empty, false);
    EXPECT_FALSE(h.graphics.WarmingUp());
    std::set<DrawKind> warmed;
    for (const auto& draw : gpu.draws)
        warmed.insert(KindOf(gpu, draw.state));
    gpu.draws.clear();
    h.graphics.Render(first, false);
    EXPECT_EQ(gpu.draws.size(), firstDraws) << "the first frame with a sprite drew warm-up steps";

    RenderBuffer frame;
    frame.cameraViews.emplace_back();
    const Color colour{1.0f, 1.0f, 1.0f, 1.0f};
    const auto sprite = [&](const Image* image, float x, bool glow) {
        frame.sprites.emplace_back(image, x, 0.0f, 0.2f, 0.2f, 0.0f, 0.0f, colour, 0.0f, 0.0f, 1.0f,
                                   1.0f, false, false, 0, glow, colour, 1.0f, false, 0.0f, false);
    };
    const Vector2 at{0.3f, 0.1f};
    const Vector2 scale{0.1f, 0.1f};
    const float turn = 0.0f;
    // A plain sprite after a glowing one is drawn into the glow target too,
    // where an earlier sprite's glow texture may still be bound.
    sprite(b, -0.5f, false);
    sprite(a, -0.2f, true);
    sprite(b, 0.1f, false);
    frame.QueueParticles(c, &at, &colour, &scale, &turn, 1, true, 0.0f, 0, false, false);
    frame.QueueParticles(b, &at, &colour, &scale, &turn, 1, false, 0.0f, 0, false, false);
    sprite(c, 0.4f, true);
    gpu.draws.clear();
    h.graphics.Render(frame, false);
    ASSERT_GE(gpu.draws.size(), 10u);
    for (size_t i = 0; i < gpu.draws.size(); ++i)
        EXPECT_EQ(warmed.count(KindOf(gpu, gpu.draws[i].state)), 1u) << "draw " << i;
}

// A frame's warm-up stops once it has spent its budget, a fraction of a
// frame, and leaves the rest to the frames after it, whatever the whole
// warm-up costs. Time is a clock of the test's own that every draw moves
// on by a millisecond: a frame may overrun the budget by the step that
// crosses it, but no frame carries a 60 Hz frame's worth.
TEST(GraphicsSetup, AFrameWarmsUpOnlyForItsBudget) {
    SetupHarness h(NullWindow(), GameFolder());
    ASSERT_TRUE(h.Start());
    platform::NullGpu& gpu = *static_cast<platform::NullWindow&>(h.window.Native()).LastGpu();
    auto& images = h.t.game->resources->images;
    const uint8_t white[4] = {255, 255, 255, 255};
    for (const std::string name : {"a", "b", "c", "d", "e", "f"}) {
        GraphicsHandle texture;
        ASSERT_TRUE(h.graphics.device->CreateTexture(texture, 1, 1, white));
        images[name] = Image(name, texture);
    }
    const auto spent = [](size_t draws) {
        return std::chrono::milliseconds(static_cast<int64_t>(draws));
    };
    h.graphics.warmClock = [&] {
        return std::chrono::steady_clock::time_point() + spent(gpu.draws.size());
    };
    const auto frame = std::chrono::microseconds(16667);

    h.graphics.QueueWarmUp();
    const RenderBuffer empty;
    const size_t before = gpu.draws.size();
    int frames = 0;
    for (; frames < 100 && h.graphics.WarmingUp(); ++frames) {
        const size_t drawn = gpu.draws.size();
        h.graphics.Render(empty, false);
        EXPECT_LT(spent(gpu.draws.size() - drawn), frame) << "frame " << frames;
    }
    EXPECT_FALSE(h.graphics.WarmingUp());
    // The whole warm-up costs two frames and more, so one frame could not
    // have carried it within the bound above.
    EXPECT_GT(spent(gpu.draws.size() - before), 2 * frame) << frames << " frames";
}

// The shipped shaders through the real driver: every stage compiles, and
// each vertex shader's inputs match the elements the engine feeds it.
TEST(GLGraphicsSetup, EveryShippedShaderBuildsOnOpenGL) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    SetupHarness h(platform::CreateSdlWindow("setup test"), GameFolder());
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(Count(h.Log(), "GRAPHICS ERROR"), 0) << h.Log();
    ExpectKinds(h.graphics.handles, rendererTypes, RendererHandle::count, 0, "renderer");
    ExpectKinds(h.graphics.debugHandles, debugTypes, DebugHandle::count, 0, "debug");
}

} // namespace
} // namespace Trel
