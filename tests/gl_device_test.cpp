// Draws through OpenGL: these need a display (scripts/test runs them under
// Xvfb). Their names start with "GL".
#include "data_folder.h"
#include "device_fixture.h"
#include "platform/native_window.h"

#include <cstdlib>

namespace Trel::testing {
namespace {

struct Pixel {
    int r, g, b;
};

// Fixture for tests that draw through a real window: SetUp skips when DISPLAY is unset, then opens
// an SDL window and initializes the device on it, so each test starts with a device sized to that
// window.
class GLDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        // Every yes/no question is answered yes while a test runs; the answerer it replaces is
        // kept in previous and put back in TearDown.
        previous =
            platform::SetYesNoAnswerer([](const std::string&, const std::string&) { return true; });
        window = std::make_unique<Window>(platform::CreateSdlWindow("GL test"));
        ASSERT_TRUE(device.Initialize(*window));
        width = static_cast<int>(device.width);
        height = static_cast<int>(device.height);
    }
    void TearDown() override {
        // Device resources are released while the window they were made for still exists; only
        // then is the window destroyed and the old answerer restored.
        device.ReleaseAll();
        window.reset();
        platform::SetYesNoAnswerer(previous);
    }

    // Rows are width * 4 bytes with four channels per pixel, and alpha is dropped; for example,
    // with width 640, pixel (2, 1) starts at (1 * 640 + 2) * 4 = 2568. Nothing checks bounds, so
    // callers keep x below width and y below height.
    Pixel At(const std::vector<uint8_t>& rgba, int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }

    ConsoleCapture capture;
    platform::YesNoAnswerer previous;
    std::unique_ptr<Window> window;
    GraphicsDevice device;
    int width = 0;
    int height = 0;
};

// A tolerance of 2 per channel absorbs rounding, e.g. 0.5 * 255 = 127.5 read back as 127 or 128.
void ExpectNear(Pixel actual, Pixel expected, const char* where) {
    EXPECT_NEAR(actual.r, expected.r, 2) << where;
    EXPECT_NEAR(actual.g, expected.g, 2) << where;
    EXPECT_NEAR(actual.b, expected.b, 2) << where;
}

// A 2 by 2 texture (red, green over blue, white) on the quad, moved into the
// top-right quarter by the constant buffer and tinted by its one instance:
// where each corner lands proves the orientation of textures, targets and
// matrices.
TEST_F(GLDevice, TexturedQuadLandsTopRightThroughTheBackBufferOrARenderTarget) {
    TempDataFolder folder;
    const auto vsPath = folder.AddFile("Shaders/v.hlsl", tintedQuadVertexShader);
    const auto psPath = folder.AddFile("Shaders/p.hlsl", tintedQuadPixelShader);
    GraphicsHandle vs, ps, texture, quad, indices, cameras, target, instances, plain;
    ASSERT_TRUE(
        device.CreateVertexShader(vs, vsPath, {{"COLOR", GpuFormat::r32g32b32a32Float}}, "VShader"))
        << capture.console.text;
    ASSERT_TRUE(device.CreatePixelShader(ps, psPath, "PShader")) << capture.console.text;
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(device.CreateTexture(texture, 2, 2, texels));
    ASSERT_TRUE(device.CreateQuadVertexBuffer(quad));
    ASSERT_TRUE(device.CreateQuadIndexBuffer(indices));
    ASSERT_TRUE(device.CreateConstantBuffer(cameras));
    ASSERT_TRUE(device.CreateRenderTarget(target));
    // Red is halved, so the red texel reads back about 128 and the white one (128, 255, 255), as
    // the corner checks below expect.
    const float tint[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(device.CreateInstanceBuffer(instances, tint, sizeof(tint)));
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(device.CreateInstanceBuffer(plain, white, sizeof(white)));

    // Row vectors: half size, then moved by (0.5, 0.5).
    const float quarter[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The straight pass draws the quad into the back buffer. The other pass draws it into the
    // render target, then draws that target over the whole back buffer with the identity matrix
    // and a white instance. Both passes share the same expectations, so a flipped target would
    // fail.
    for (const bool throughTarget : {false, true}) {
        SCOPED_TRACE(throughTarget ? "through a render target" : "straight");
        // A blue of 0.25 reads back as 64 (0.25 * 255 = 63.75), the value checked at the screen's
        // left corners.
        device.clearColour = {0.0f, 0.0f, 0.25f, 1.0f};
        device.ClearBackBuffer();
        device.ClearRenderTarget(target);
        device.SetVertexShader(vs);
        device.SetPixelShader(ps);
        device.SetVertexBuffer(quad, 20, 0);
        device.SetVertexBuffer(instances, 16, 1);
        device.SetIndexBuffer(indices);
        device.SetConstantBuffer(cameras);
        device.SetTextures(texture, texture);
        // The quarter matrix is uploaded on every pass because the target pass ends with the
        // identity in the same buffer.
        device.UpdateConstantBuffer(cameras, quarter, sizeof(quarter));
        if (throughTarget)
            device.SetRenderTarget(target);
        else
            device.SetBackBufferTarget();
        device.DrawIndexedInstanced(6, 1, 0, 0);
        if (throughTarget) {
            // The target is unbound as an output before it is bound as a texture, so it is not
            // read and written in one draw.
            device.UnbindRenderTargets();
            device.SetRenderTargetTexture(0, target, "INCORRECT TYPE: RENDER TARGET AS TEXTURE");
            device.SetVertexBuffer(plain, 16, 1);
            device.UpdateConstantBuffer(cameras, identity, sizeof(identity));
            device.SetBackBufferTarget();
            device.DrawIndexed(6, 0, 0);
        }
        // Samples sit 2 or 3 pixels inside each corner of the quad, away from its edges. Row 0 is
        // the top, so the quad's bottom row lies just above height / 2.
        const std::vector<uint8_t> rgba = device.ReadBackBuffer();
        ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
        ExpectNear(At(rgba, width / 2 + 2, 2), {128, 0, 0}, "top left of the quad");
        ExpectNear(At(rgba, width - 3, 2), {0, 255, 0}, "top right of the quad");
        ExpectNear(At(rgba, width / 2 + 2, height / 2 - 3), {0, 0, 255}, "bottom left");
        ExpectNear(At(rgba, width - 3, height / 2 - 3), {128, 255, 255}, "bottom right");
        ExpectNear(At(rgba, 2, 2), {0, 0, 64}, "top left of the screen");
        ExpectNear(At(rgba, 2, height - 3), {0, 0, 64}, "bottom left of the screen");
        device.Present(0);
    }
    // Matching pixels are not enough; any GRAPHICS ERROR written to the console also fails the
    // test.
    EXPECT_EQ(Count(capture.console.text, "GRAPHICS ERROR"), 0) << capture.console.text;
}

// A 1 by 1 grey texture on the quad with the identity matrix covers the whole screen, and the
// instance sets alpha to 0.5, so the centre pixel shows only the blend.
TEST_F(GLDevice, AdditiveBlendAddsAndAlphaBlendMixes) {
    TempDataFolder folder;
    const auto vsPath = folder.AddFile("Shaders/v.hlsl", tintedQuadVertexShader);
    const auto psPath = folder.AddFile("Shaders/p.hlsl", tintedQuadPixelShader);
    GraphicsHandle vs, ps, texture, quad, indices, cameras, instance, alpha, additive;
    ASSERT_TRUE(device.CreateVertexShader(vs, vsPath, {{"COLOR", GpuFormat::r32g32b32a32Float}},
                                          "VShader"));
    ASSERT_TRUE(device.CreatePixelShader(ps, psPath, "PShader"));
    const uint8_t grey[4] = {128, 128, 128, 255};
    ASSERT_TRUE(device.CreateTexture(texture, 1, 1, grey));
    ASSERT_TRUE(device.CreateQuadVertexBuffer(quad));
    ASSERT_TRUE(device.CreateQuadIndexBuffer(indices));
    ASSERT_TRUE(device.CreateConstantBuffer(cameras));
    const float halfAlpha[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    ASSERT_TRUE(device.CreateInstanceBuffer(instance, halfAlpha, sizeof(halfAlpha)));
    device.CreateBlendState(alpha, 0);
    device.CreateBlendState(additive, 1);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.UpdateConstantBuffer(cameras, identity, sizeof(identity));
    device.SetVertexShader(vs);
    device.SetPixelShader(ps);
    device.SetVertexBuffer(quad, 20, 0);
    device.SetVertexBuffer(instance, 16, 1);
    device.SetIndexBuffer(indices);
    device.SetConstantBuffer(cameras);
    device.SetTextures(texture, texture);
    device.SetBackBufferTarget();

    // Source (128, 128, 128) at alpha 0.5 over (0, 0, 255).
    const struct {
        GraphicsHandle* blend;
        Pixel expected;
    } cases[] = {{&alpha, {64, 64, 191}}, {&additive, {128, 128, 255}}};
    // Alpha blending gives 128 * 0.5 + 0 * 0.5 = 64 on red and 128 * 0.5 + 255 * 0.5 ≈ 191 on
    // blue. Additive gives 128 + 0 = 128 on red, and 128 + 255 clamps to 255 on blue.
    for (const auto& c : cases) {
        // Each case clears first, so the second blend is not drawn over the first one's result.
        device.clearColour = {0.0f, 0.0f, 1.0f, 1.0f};
        device.ClearBackBuffer();
        // Only the blend state changes between cases; shaders, buffers, texture and target stay
        // bound from above the loop.
        device.SetBlendState(*c.blend);
        device.DrawIndexed(6, 0, 0);
        const auto rgba = device.ReadBackBuffer();
        ExpectNear(At(rgba, width / 2, height / 2), c.expected, "centre");
    }
}

} // namespace
} // namespace Trel::testing
