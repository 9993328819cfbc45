/*
 * Provides two shader strings and a fixture for GraphicsDevice tests on a 64 by 32 window that has
 * no screen. The fixture routes every yes/no question to a lambda that records "caption|text" and
 * returns answer, then restores the previous answerer when the test ends. Start initialises the
 * device, keeps the window's last GPU and clears the captured console.
 */
#pragma once

#include "graphics/graphics_device.h"
#include "graphics/window.h"
#include "platform/message_box.h"
#include "platform/null/null_window.h"
#include "recording_console.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Trel::testing {

// A vertex and pixel shader pair reading the quad and one instance colour.
inline const char* tintedQuadVertexShader = R"(
cbuffer Cameras : register(b0) { row_major float4x4 matrices[8]; };
struct VIn { float3 pos : POSITION; float2 uv : TEXCOORD; float4 tint : COLOR; };
struct VOut { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; float4 tint : COLOR; };
VOut VShader(VIn v) {
    VOut o;
    o.pos = mul(float4(v.pos * 2.0, 1.0), matrices[0]);
    o.uv = v.uv;
    o.tint = v.tint;
    return o;
}
)";

inline const char* tintedQuadPixelShader = R"(
Texture2D tex : register(t0);
SamplerState smp : register(s0);
struct VOut { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; float4 tint : COLOR; };
float4 PShader(VOut v) : SV_TARGET { return tex.Sample(smp, v.uv) * v.tint; }
)";

// A device on a window without a screen, its console captured and the
// graphics-card question answered by the test.
struct DeviceFixture : ::testing::Test {
    DeviceFixture() {
        // native is taken before the NullWindow moves into Window, which then owns it.
        auto owned = std::make_unique<platform::NullWindow>(64, 32);
        native = owned.get();
        window = std::make_unique<Window>(std::move(owned));
        previousAnswerer =
            platform::SetYesNoAnswerer([this](const std::string& caption, const std::string& text) {
                questions.push_back(caption + "|" + text);
                return answer;
            });
    }
    // Restored so that no later test reaches a lambda that captures this destroyed fixture.
    ~DeviceFixture() override { platform::SetYesNoAnswerer(previousAnswerer); }

    // The console is cleared after Initialize, so Log holds only what the test itself caused.
    void Start() {
        ASSERT_TRUE(device.Initialize(*window));
        gpu = native->LastGpu();
        capture.console.text.clear();
    }

    std::string Log() const { return capture.console.text; }
    void ClearLog() { capture.console.text.clear(); }

    // Declared first, so the capture is built before the window and device and torn down after
    // them.
    ConsoleCapture capture;
    platform::NullWindow* native = nullptr;
    std::unique_ptr<Window> window;
    GraphicsDevice device;
    platform::NullGpu* gpu = nullptr;
    std::vector<std::string> questions;
    // Read each time a question is asked, so a test can change it before Start.
    bool answer = true;
    platform::YesNoAnswerer previousAnswerer;
};

} // namespace Trel::testing
