/*
 * Tests GraphicsDevice against the fixture's recording GPU (gpu) and native window (native). The
 * tests cover how handles are handed out per type, queued on release and reused; how wrong handles
 * are reported without changing what a later draw binds; how shaders fail to compile or map their
 * inputs; and how textures load. Image headers are screened for size and for malformed PNG and
 * JPEG structure before any pixel is decoded. Helper functions build minimal headers and JPEG
 * segments byte by byte, so each case holds only the structure it tests. Most tests call Start()
 * before using the device, and Log() and ClearLog() read and reset the captured console between
 * steps.
 */
#include "core/game_resources.h"
#include "data_folder.h"
#include "device_fixture.h"
#include "graphics/image_header.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Trel::testing {
namespace {

// The text every reported graphics error contains inside its framing, as
// TheErrorBlockIsFramedAndColoured shows. Tests count it in the log to check that a given message
// appeared.
std::string Block(const std::string& message) {
    return "## GRAPHICS ERROR: [7][199]" + message;
}

using HandleDevice = DeviceFixture;

TEST_F(HandleDevice, ReleasedSlotsAreReusedOldestFirstAndOnlyByTheirOwnType) {
    Start();
    GraphicsHandle a, b, c;
    ASSERT_TRUE(device.CreateConstantBuffer(a));
    ASSERT_TRUE(device.CreateConstantBuffer(b));
    ASSERT_TRUE(device.CreateConstantBuffer(c));
    EXPECT_EQ(a, (GraphicsHandle{constantBufferHandle, 0}));
    EXPECT_EQ(c, (GraphicsHandle{constantBufferHandle, 2}));

    // Releasing c before a puts slot 2 ahead of slot 0 in the reuse queue.
    GraphicsHandle releasedLater = c, releasedFirst = a;
    device.Release(releasedLater);
    device.Release(releasedFirst);
    // Release also resets the caller's handle to the empty handle.
    EXPECT_EQ(releasedLater, GraphicsHandle{});

    // A vertex buffer does not take a constant buffer's slot.
    GraphicsHandle vertex;
    ASSERT_TRUE(device.CreateQuadVertexBuffer(vertex));
    // Each type numbers its slots apart, so the vertex buffer gets index 0 while constant-buffer
    // slots 0 and 2 wait in the queue.
    EXPECT_EQ(vertex, (GraphicsHandle{vertexBufferHandle, 0}));

    GraphicsHandle first, second, third;
    ASSERT_TRUE(device.CreateConstantBuffer(first));
    ASSERT_TRUE(device.CreateConstantBuffer(second));
    ASSERT_TRUE(device.CreateConstantBuffer(third));
    EXPECT_EQ(first.index, 2) << "the slot released first is reused first";
    EXPECT_EQ(second.index, 0);
    // a, b and c held indices 0 to 2, so once both queued slots are taken, the next constant
    // buffer gets 3.
    EXPECT_EQ(third.index, 3) << "with no released slot the table grows";
    EXPECT_TRUE(device.releasedHandles.empty());
    EXPECT_EQ(Log(), "");
}

TEST_F(HandleDevice, EveryKindOfObjectTakesItsOwnReleasedSlot) {
    Start();
    const uint32_t indices[] = {0, 1};
    const float instance[4] = {};
    const int modes[8] = {};
    const std::vector<std::function<void(GraphicsHandle&)>> makers = {
        [&](GraphicsHandle& h) { device.CreateQuadVertexBuffer(h); },
        [&](GraphicsHandle& h) { device.CreateInstanceBuffer(h, instance, sizeof(instance)); },
        [&](GraphicsHandle& h) { device.CreateIndexBuffer(h, indices, 2); },
        [&](GraphicsHandle& h) { device.CreateQuadIndexBuffer(h); },
        [&](GraphicsHandle& h) { device.CreateConstantBuffer(h); },
        [&](GraphicsHandle& h) { device.CreateRenderTarget(h); },
        [&](GraphicsHandle& h) { device.CreateRasterizerState(h, true); },
        [&](GraphicsHandle& h) { device.CreateBlendState(h, 1); },
        [&](GraphicsHandle& h) { device.CreateBlendStatePerTarget(h, modes); },
        [&](GraphicsHandle& h) {
            const uint8_t pixel[4] = {1, 2, 3, 4};
            device.CreateTexture(h, 1, 1, pixel);
        },
    };
    // Each maker builds one object to keep and one to release. The next creation of that kind must
    // return exactly the released slot, and releasedHandles ends empty because every queued slot
    // was taken again.
    for (size_t i = 0; i < makers.size(); ++i) {
        GraphicsHandle kept, released;
        makers[i](kept);
        makers[i](released);
        // An index of -1 would mean the maker left the handle unassigned, and the reuse check
        // would then prove nothing.
        ASSERT_NE(released.index, -1) << i;
        const GraphicsHandle slot = released;
        device.Release(released);
        GraphicsHandle again;
        makers[i](again);
        EXPECT_EQ(again, slot) << i;
    }
    EXPECT_TRUE(device.releasedHandles.empty());
    EXPECT_EQ(Log(), "");
}

TEST_F(HandleDevice, ReleasingTwiceQueuesOnceAndNoHandleReleasesNothing) {
    Start();
    GraphicsHandle target;
    ASSERT_TRUE(device.CreateRenderTarget(target));
    const GraphicsHandle copy = target;
    device.Release(target);
    GraphicsHandle again = copy;
    device.Release(again);
    // The second release comes through a copy of the already freed handle and is not queued again.
    EXPECT_EQ(device.releasedHandles.size(), 1u);
    // ReleaseRenderTarget returns false both for a slot already freed and for the empty handle.
    EXPECT_FALSE(device.ReleaseRenderTarget(copy));
    EXPECT_FALSE(device.ReleaseRenderTarget(GraphicsHandle{}));

    // Handles of no known type, the empty one included, are ignored without a report and still
    // reset; the queue keeps only the one real release.
    for (const GraphicsHandle odd :
         {GraphicsHandle{}, GraphicsHandle{backBufferHandle + 2, 0}, GraphicsHandle{42, 0}}) {
        GraphicsHandle handle = odd;
        device.Release(handle);
        EXPECT_EQ(handle, GraphicsHandle{});
    }
    EXPECT_EQ(device.releasedHandles.size(), 1u);
    EXPECT_EQ(Log(), "");
}

TEST_F(HandleDevice, WrongHandlesAreReportedAndChangeNothing) {
    Start();
    GraphicsHandle vs, ps, texture, vb, ib, cb, rt, raster, blend;
    TempDataFolder folder;
    const auto vsPath = folder.AddFile("Shaders/v.hlsl", tintedQuadVertexShader);
    const auto psPath = folder.AddFile("Shaders/p.hlsl", tintedQuadPixelShader);
    ASSERT_TRUE(device.CreateVertexShader(vs, vsPath, {{"COLOR", GpuFormat::r32g32b32a32Float}},
                                          "VShader"));
    ASSERT_TRUE(device.CreatePixelShader(ps, psPath, "PShader"));
    const uint8_t pixel[4] = {};
    ASSERT_TRUE(device.CreateTexture(texture, 1, 1, pixel));
    ASSERT_TRUE(device.CreateQuadVertexBuffer(vb));
    ASSERT_TRUE(device.CreateQuadIndexBuffer(ib));
    ASSERT_TRUE(device.CreateConstantBuffer(cb));
    ASSERT_TRUE(device.CreateRenderTarget(rt));
    ASSERT_TRUE(device.CreateRasterizerState(raster, false));
    // The blend state's result is not asserted; its effect is checked through the draw state
    // below.
    device.CreateBlendState(blend, 1);
    // A complete pipeline, so that a draw shows the state a bad bind left.
    device.SetVertexShader(vs);
    device.SetPixelShader(ps);
    device.SetTextures(texture, texture);
    device.SetVertexBuffer(vb, 20, 0);
    device.SetIndexBuffer(ib);
    device.SetConstantBuffer(cb);
    device.SetRenderTarget(rt);
    device.SetBlendState(blend);
    device.SetRasterizerState(raster);
    // The recording GPU keeps each draw's bound state, so this first draw is the snapshot the bad
    // binds are measured against.
    device.DrawIndexed(6, 0, 0);
    ASSERT_EQ(gpu->draws.size(), 1u);
    const platform::DrawState before = gpu->draws[0].state;
    // Cleared so later counts see only the messages from the wrong binds.
    ClearLog();

    const GraphicsHandle farIndex{0, 1000};
    const struct {
        const char* message;
        std::function<void(GraphicsHandle)> bind;
        GraphicsHandle right;
    } binds[] = {
        {"INCORRECT TYPE: VS", [&](GraphicsHandle h) { device.SetVertexShader(h); }, vs},
        {"INCORRECT TYPE: PS", [&](GraphicsHandle h) { device.SetPixelShader(h); }, ps},
        {"INCORRECT TYPE: TEXTURE", [&](GraphicsHandle h) { device.SetTextures(h, h); }, texture},
        {"INCORRECT TYPE: VB", [&](GraphicsHandle h) { device.SetVertexBuffer(h, 80, 0); }, vb},
        {"INCORRECT TYPE: IB", [&](GraphicsHandle h) { device.SetIndexBuffer(h); }, ib},
        {"INCORRECT TYPE: CB", [&](GraphicsHandle h) { device.SetConstantBuffer(h); }, cb},
        {"INCORRECT TYPE: RT", [&](GraphicsHandle h) { device.SetRenderTarget(h); }, rt},
        {"INCORRECT TYPE: RASTERIZER", [&](GraphicsHandle h) { device.SetRasterizerState(h); },
         raster},
        {"INCORRECT TYPE: BLEND STATE", [&](GraphicsHandle h) { device.SetBlendState(h); }, blend},
    };
    for (const auto& bind : binds) {
        // Adding one modulo 6 always gives a type other than the right one: for example, type 5
        // becomes 0 and type 2 becomes 3.
        const GraphicsHandle otherType{(bind.right.type + 1) % 6, 0};
        const GraphicsHandle outOfRange{bind.right.type, farIndex.index};
        for (const GraphicsHandle wrong : {otherType, outOfRange, GraphicsHandle{}}) {
            ClearLog();
            bind.bind(wrong);
            // At least one report, not exactly one, because a call such as SetTextures passes the
            // wrong handle twice.
            EXPECT_GE(Count(Log(), Block(bind.message)), 1)
                << bind.message << " " << wrong.type << "," << wrong.index;
        }
    }
    // A second draw after every failed bind; each field must match the snapshot, so no bad bind
    // replaced or cleared what was bound.
    device.DrawIndexed(6, 0, 0);
    const platform::DrawState& after = gpu->draws.back().state;
    EXPECT_EQ(after.vertexProgram, before.vertexProgram);
    EXPECT_EQ(after.vertexFormat, before.vertexFormat);
    EXPECT_EQ(after.pixelProgram, before.pixelProgram);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.vertexBuffers, before.vertexBuffers);
    EXPECT_EQ(after.strides, before.strides);
    EXPECT_EQ(after.indexBuffer, before.indexBuffer);
    EXPECT_EQ(after.constantBuffer, before.constantBuffer);
    EXPECT_EQ(after.targets, before.targets);
    EXPECT_EQ(after.blend.targets[0].destination, before.blend.targets[0].destination);

    // Releases name their own messages for states.
    const struct {
        const char* message;
        std::function<void(GraphicsHandle)> release;
    } releases[] = {
        {"INCORRECT TYPE: VS", [&](GraphicsHandle h) { device.ReleaseVertexShader(h); }},
        {"INCORRECT TYPE: TEXTURE", [&](GraphicsHandle h) { device.ReleaseTexture(h); }},
        {"INCORRECT TYPE: RT", [&](GraphicsHandle h) { device.ReleaseRenderTarget(h); }},
        {"INCORRECT TYPE: RO", [&](GraphicsHandle h) { device.ReleaseRasterizerState(h); }},
        {"INCORRECT TYPE: BM", [&](GraphicsHandle h) { device.ReleaseBlendState(h); }},
    };
    // Taken before the wrong releases, to show that none of them deleted a GPU object.
    const size_t liveObjects = gpu->live.size();
    for (const auto& release : releases) {
        // Each release must log its own message exactly once, both for the unused type and for an
        // index far past every table.
        for (const GraphicsHandle wrong : {GraphicsHandle{unusedHandle, 0}, farIndex}) {
            ClearLog();
            release.release(wrong);
            EXPECT_EQ(Count(Log(), Block(release.message)), 1) << release.message;
        }
    }
    // A failed release queues no slot for reuse.
    EXPECT_TRUE(device.releasedHandles.empty());
    EXPECT_EQ(gpu->live.size(), liveObjects);
}

// A name the GPU deleted must not reach a later draw: it would bind nothing,
// or whatever object reuses the name.
TEST_F(HandleDevice, ReleasedObjectsLeaveTheDrawState) {
    Start();
    GraphicsHandle vs, ps, texture, quad, instances, ib, cb, rt;
    TempDataFolder folder;
    ASSERT_TRUE(device.CreateVertexShader(vs,
                                          folder.AddFile("Shaders/v.hlsl", tintedQuadVertexShader),
                                          {{"COLOR", GpuFormat::r32g32b32a32Float}}, "VShader"));
    ASSERT_TRUE(device.CreatePixelShader(
        ps, folder.AddFile("Shaders/p.hlsl", tintedQuadPixelShader), "PShader"));
    const uint8_t pixel[4] = {};
    ASSERT_TRUE(device.CreateTexture(texture, 1, 1, pixel));
    const float instance[4] = {};
    ASSERT_TRUE(device.CreateQuadVertexBuffer(quad));
    ASSERT_TRUE(device.CreateInstanceBuffer(instances, instance, sizeof(instance)));
    ASSERT_TRUE(device.CreateQuadIndexBuffer(ib));
    ASSERT_TRUE(device.CreateConstantBuffer(cb));
    ASSERT_TRUE(device.CreateRenderTarget(rt));
    GraphicsHandle source, third;
    ASSERT_TRUE(device.CreateRenderTarget(source));
    ASSERT_TRUE(device.CreateRenderTarget(third));
    device.SetVertexShader(vs);
    device.SetPixelShader(ps);
    device.SetTexture(0, texture);
    // The render target source is bound as the texture in slot 1; the message is the one reported
    // if the handle is not a render target.
    device.SetRenderTargetTexture(1, source, "INCORRECT TYPE: RENDER TARGET AS TEXTURE");
    device.SetVertexBuffer(quad, 20, 0);
    device.SetVertexBuffer(instances, 16, 1);
    device.SetIndexBuffer(ib);
    device.SetConstantBuffer(cb);
    // Three targets, so that releasing the middle one (source) must clear only its own position.
    device.SetRenderTargets(rt, source, third);
    device.DrawIndexed(6, 0, 0);
    ASSERT_EQ(gpu->draws.size(), 1u);
    const platform::DrawState before = gpu->draws[0].state;

    for (GraphicsHandle* released : {&texture, &instances, &source})
        device.Release(*released);
    device.DrawIndexed(6, 0, 0);
    const platform::DrawState& after = gpu->draws.back().state;
    // Slot 0 held texture and slot 1 held source's texture, so both slots empty; the quad buffer
    // and targets 0 and 2 stay bound.
    EXPECT_EQ(after.textures, (std::array<platform::GpuName, 2>{0, 0}));
    EXPECT_EQ(after.vertexBuffers, (std::array{before.vertexBuffers[0], platform::GpuName{0}}));
    EXPECT_EQ(after.targets,
              (std::array{before.targets[0], platform::GpuName{0}, before.targets[2]}));

    for (GraphicsHandle* released : {&ib, &cb, &vs, &ps})
        device.Release(*released);
    device.DrawIndexed(6, 0, 0);
    const platform::DrawState& last = gpu->draws.back().state;
    EXPECT_EQ(last.indexBuffer, 0u);
    EXPECT_EQ(last.constantBuffer, 0u);
    // Releasing the vertex shader clears both its program and its vertex format.
    EXPECT_EQ(last.vertexProgram, 0u);
    EXPECT_EQ(last.vertexFormat, 0u);
    EXPECT_EQ(last.pixelProgram, 0u);
    EXPECT_EQ(Log(), "");
}

TEST_F(HandleDevice, TheErrorBlockIsFramedAndColoured) {
    Start();
    // ReportError frames the message between colour-coded "##" lines. CheckResult returns its
    // first argument, and when that is true it logs the message once, so true means failure.
    GraphicsDevice::ReportError("SOMETHING");
    EXPECT_EQ(Log(), "[7]##\n[7][12]## GRAPHICS ERROR: [7][199]SOMETHING\n[7][7]##\n[7]");
    ClearLog();
    EXPECT_FALSE(GraphicsDevice::CheckResult(false, "FINE"));
    EXPECT_TRUE(GraphicsDevice::CheckResult(true, "BAD"));
    EXPECT_EQ(Count(Log(), "BAD"), 1);
}

TEST_F(HandleDevice, FailedShadersAreReportedAndStoreNothing) {
    TempDataFolder folder;
    const auto good = folder.AddFile("Shaders/good.hlsl", tintedQuadVertexShader);
    const auto goodPixel = folder.AddFile("Shaders/goodp.hlsl", tintedQuadPixelShader);
    const auto broken = folder.AddFile("Shaders/broken.hlsl", "float4 VShader( : SV_POSITION {");
    // A path inside the data folder where no file was written.
    const std::string missing = (folder.exeFolder / "Data/Shaders/none.hlsl").string();
    Start();
    const std::vector<InstanceElement> colour = {{"COLOR", GpuFormat::r32g32b32a32Float}};
    const struct {
        const char* what;
        bool vertex;
        std::string path;
        std::string entry;
        std::vector<InstanceElement> elements;
        const char* message;
    } cases[] = {
        {"missing file", true, missing, "VShader", colour,
         "FAILED TO COMPILE VERTEX SHADER :: CHECK VSOUT.log"},
        {"syntax error", true, broken.string(), "VShader", colour,
         "FAILED TO COMPILE VERTEX SHADER :: CHECK VSOUT.log"},
        {"missing entry point", true, good.string(), "Main", colour,
         "FAILED TO COMPILE VERTEX SHADER :: CHECK VSOUT.log"},
        {"input missing from the layout",
         true,
         good.string(),
         "VShader",
         {},
         "FAILED TO CREATE INPUT LAYOUT"},
        {"input of an unknown format",
         true,
         good.string(),
         "VShader",
         {{"COLOR", 999}},
         "FAILED TO CREATE INPUT LAYOUT"},
        {"missing pixel file",
         false,
         missing,
         "PShader",
         {},
         "FAILED TO COMPILE PIXEL SHADER :: CHECK PSOUT.log"},
        {"missing pixel entry point",
         false,
         goodPixel.string(),
         "VShader",
         {},
         "FAILED TO COMPILE PIXEL SHADER :: CHECK PSOUT.log"},
    };
    for (const auto& c : cases) {
        ClearLog();
        // Filled with a non-empty value to show that each failure leaves the caller's handle
        // untouched.
        GraphicsHandle handle{9, 9};
        const bool made = c.vertex ? device.CreateVertexShader(handle, c.path, c.elements, c.entry)
                                   : device.CreatePixelShader(handle, c.path, c.entry);
        EXPECT_FALSE(made) << c.what;
        EXPECT_EQ(handle, (GraphicsHandle{9, 9})) << c.what;
        EXPECT_EQ(Count(Log(), Block(c.message)), 1) << c.what << "\n" << Log();
    }
    EXPECT_TRUE(device.vertexShaders.empty());
    EXPECT_TRUE(device.pixelShaders.empty());
    // Failed compilations leave no program alive on the GPU.
    EXPECT_TRUE(gpu->live.empty()) << "no program is left alive";

    // A program the driver refuses is a creation failure, stored nowhere.
    gpu->failPrograms = true;
    ClearLog();
    GraphicsHandle handle;
    EXPECT_FALSE(device.CreatePixelShader(handle, goodPixel.string(), "PShader"));
    EXPECT_EQ(Count(Log(), Block("FAILED TO CREATE PIXEL SHADER")), 1);
    EXPECT_TRUE(device.pixelShaders.empty());
}

// The lines of GLSL that declare an output ("out vec4 x;", "layout(...) out").
int OutputDeclarations(const std::string& glsl) {
    // Counts lines that begin with "out " or contain ") out " anywhere. Example: "layout(location
    // = 0) out vec4 a;" counts 1, but an indented "  out vec4 b;" counts 0, because rfind from
    // position 0 matches only at the start.
    std::istringstream lines(glsl);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.rfind("out ", 0) == 0 || line.find(") out ") != std::string::npos;
    return count;
}

// A shader built for one of its targets declares that output alone, as the
// first target's; the others are plain variables, so the driver drops them.
TEST_F(HandleDevice, APixelShaderBuiltForOneTargetDeclaresThatOutputAlone) {
    TempDataFolder folder;
    const auto path = folder.AddFile("Shaders/three.hlsl", R"(
struct Out { float4 scene : SV_TARGET0; float4 glow : SV_TARGET1; float4 sprites : SV_TARGET2; };
Out PShader(float4 position : SV_POSITION) {
    Out o;
    o.scene = position; o.glow = position * 2.0f; o.sprites = position * 3.0f;
    return o;
}
)");
    Start();
    const struct {
        int target;
        const char* kept; // nullptr: no such output, no shader
    } cases[] = {{-1, nullptr}, {0, "scene"}, {1, "glow"}, {2, "sprites"}, {3, nullptr}};
    for (const auto& c : cases) {
        ClearLog();
        GraphicsHandle handle;
        const bool made = device.CreatePixelShader(handle, path.string(), "PShader", c.target);
        if (c.target < 0) {
            // Every output, each at its own target.
            ASSERT_TRUE(made) << Log();
            // gpu->sources maps a program the device created to the GLSL text it was given.
            const std::string& glsl = gpu->sources.at(device.pixelShaders[handle.index]);
            for (const char* name : {"scene", "glow", "sprites"})
                EXPECT_NE(glsl.find(") out vec4 _entryPointOutput_" + std::string(name)),
                          std::string::npos)
                    << name << "\n"
                    << glsl;
            continue;
        }
        if (!c.kept) {
            EXPECT_FALSE(made);
            EXPECT_EQ(Count(Log(), Block("FAILED TO COMPILE PIXEL SHADER :: CHECK PSOUT.log")), 1)
                << Log();
            continue;
        }
        ASSERT_TRUE(made) << c.target << Log();
        const std::string& glsl = gpu->sources.at(device.pixelShaders[handle.index]);
        // Exactly one output remains, and it sits at location 0 whichever target was chosen:
        // target 2 keeps sprites at location 0.
        EXPECT_EQ(OutputDeclarations(glsl), 1) << glsl;
        EXPECT_NE(glsl.find("layout(location = 0) out vec4 _entryPointOutput_" +
                            std::string(c.kept) + ";"),
                  std::string::npos)
            << glsl;
    }
}

TEST_F(HandleDevice, InstanceElementsFollowTheQuadAndMatchBySemantic) {
    TempDataFolder folder;
    const auto path = folder.AddFile("Shaders/sprite.hlsl", R"(
struct VIn {
    float3 pos : POSITION; float2 uv : TEXCOORD;
    float4 color : COLOR; float2 trans : TRANS; uint cindex : CINDEX; uint genabled : GENABLED;
};
float4 VShader(VIn v) : SV_POSITION {
    return float4(v.pos.xy + v.trans + v.uv, float(v.cindex + v.genabled), v.color.a);
}
)");
    Start();
    GraphicsHandle handle;
    // SCALE is given but the shader never reads it.
    ASSERT_TRUE(device.CreateVertexShader(handle, path,
                                          {{"COLOR", GpuFormat::r32g32b32a32Float},
                                           {"TRANS", GpuFormat::r32g32Float},
                                           {"SCALE", GpuFormat::r32g32Float},
                                           {"CINDEX", GpuFormat::r32Uint},
                                           {"GENABLED", GpuFormat::r8Uint}},
                                          "VShader"))
        << Log();
    const auto& attributes = gpu->formats.at(device.vertexShaders[0].layout);
    // Six attributes: POSITION and TEXCOORD from the quad buffer, plus the four instance elements
    // the shader reads; SCALE has no attribute.
    ASSERT_EQ(attributes.size(), 6u);
    using platform::AttributeType;
    // Offsets follow the element list: COLOR takes 16 bytes at 0, TRANS 8 at 16, and SCALE still
    // takes its 8 at 24 although it is dropped, so CINDEX sits at 32 and GENABLED at 36. Quad
    // inputs are 12 bytes of position at 0 and the texture coordinate at 12, the 20-byte stride
    // given to SetVertexBuffer.
    const struct {
        uint32_t slot;
        AttributeType type;
        int components;
        uint32_t offset;
        bool perInstance;
    } expected[] = {
        {0, AttributeType::float32, 3, 0, false}, {0, AttributeType::float32, 2, 12, false},
        {1, AttributeType::float32, 4, 0, true},  {1, AttributeType::float32, 2, 16, true},
        {1, AttributeType::uint32, 1, 32, true},  {1, AttributeType::uint8, 1, 36, true},
    };
    std::vector<uint32_t> locations;
    for (size_t i = 0; i < attributes.size(); ++i) {
        EXPECT_EQ(attributes[i].slot, expected[i].slot) << i;
        EXPECT_EQ(attributes[i].type, expected[i].type) << i;
        EXPECT_EQ(attributes[i].components, expected[i].components) << i;
        EXPECT_EQ(attributes[i].offset, expected[i].offset) << i;
        EXPECT_EQ(attributes[i].perInstance, expected[i].perInstance) << i;
        locations.push_back(attributes[i].location);
    }
    std::sort(locations.begin(), locations.end());
    // Every attribute has its own location.
    EXPECT_EQ(std::unique(locations.begin(), locations.end()), locations.end());
}

TEST_F(HandleDevice, MissingTextureIsReportedAndLeavesTheHandle) {
    TempDataFolder folder;
    const auto notAnImage = folder.AddFile("Textures/text.png", "not an image");
    Start();
    for (const std::string& path :
         {(folder.exeFolder / "Data/Textures/none.png").string(), notAnImage.string()}) {
        ClearLog();
        // Filled with a non-empty value to show that a failed load leaves it as it was.
        GraphicsHandle handle{2, 5};
        EXPECT_FALSE(device.LoadTexture(handle, path));
        EXPECT_EQ(handle, (GraphicsHandle{2, 5}));
        EXPECT_EQ(Count(Log(), Block("FAILED TO LOAD TEXTURE: " + path)), 1) << Log();
    }
    EXPECT_TRUE(device.textures.empty());
}

TEST_F(HandleDevice, ImagesLargerThanTheGpuTakesAreRefusedBeforeDecoding) {
    TempDataFolder folder;
    // 35 bytes declaring a 15682 by 20045 canvas around one pixel: decoding
    // it would take gigabytes.
    const std::string hugeGif("GIF89a\x42\x3d\x4d\x4e\x80\x00\x00"
                              "\x00\x00\x00\xff\xff\xff"
                              "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                              "\x02\x02\x44\x01\x00\x3b",
                              35);
    const std::string gif = folder.AddFile("Textures/huge.gif", hugeGif).string();
    const struct {
        int width, height, gpuMax;
        bool loads;
    } cases[] = {{65, 1, 64, false}, {1, 65, 64, false}, {64, 64, 64, true}, {64, 2, 16384, true}};
    Start();
    for (const auto& c : cases) {
        const std::string path = (folder.exeFolder / ("image" + std::to_string(c.width) + "x" +
                                                      std::to_string(c.height) + ".png"))
                                     .string();
        const std::vector<uint8_t> pixels(size_t(c.width) * c.height * 4, 200);
        ASSERT_TRUE(stbi_write_png(path.c_str(), c.width, c.height, 4, pixels.data(), c.width * 4));
        // The recording GPU's limit is set per case before the load.
        gpu->maxTextureSize = c.gpuMax;
        ClearLog();
        GraphicsHandle handle;
        EXPECT_EQ(device.LoadTexture(handle, path), c.loads) << path;
        // Only the refused cases, all with limit 64, must log this text; the loading cases must
        // not log it at all.
        const std::string refusal =
            Block("TEXTURE TOO LARGE: " + path + " is " + std::to_string(c.width) + " x " +
                  std::to_string(c.height) + ", over this GPU's 64");
        EXPECT_EQ(Count(Log(), refusal), c.loads ? 0 : 1) << Log();
    }
    ClearLog();
    GraphicsHandle handle;
    // The last case left the limit at 16384, which the GIF's declared canvas exceeds. It is
    // refused on its header alone and the handle stays empty.
    EXPECT_FALSE(device.LoadTexture(handle, gif));
    EXPECT_EQ(Count(Log(), Block("TEXTURE TOO LARGE: " + gif +
                                 " is 15682 x 20045, over this GPU's 16384")),
              1)
        << Log();
    EXPECT_EQ(handle, GraphicsHandle{});
}

// Little-endian bytes of a 16- or 32-bit number.
std::string Le(uint32_t value, int bytes) {
    // Least significant byte first: Le(54, 4) gives the bytes 54, 0, 0, 0.
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}
// The big-endian counterpart, most significant byte first: Be(16, 2) gives 0, 16.
std::string Be(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// Headers that declare an image of width by height pixels, followed by the
// given number of bytes of data.
std::string TgaHeader(int type, uint32_t w, uint32_t h) {
    // The type goes in the third byte, and width and height follow as 16-bit little-endian values
    // at offsets 12 and 14.
    return std::string("\0\0", 2) + static_cast<char>(type) + std::string(9, '\0') + Le(w, 2) +
           Le(h, 2) + "\x20\x28";
}
std::string PngHeader(uint32_t w, uint32_t h) {
    // Width and height follow the fixed leading bytes as 32-bit big-endian values; no data or end
    // chunk is written.
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + Be(w, 4) + Be(h, 4) +
           std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}
std::string BmpHeader(uint32_t w, uint32_t h) {
    // The parts add up to 54 bytes, the data offset the header itself declares. Height is written
    // as 32 bits, so a cast negative value stores its two's complement.
    return "BM" + Le(0, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le(w, 4) + Le(h, 4) + Le(1, 2) +
           Le(24, 2) + std::string(24, '\0');
}
std::string GifHeader(uint32_t w, uint32_t h) {
    // Width and height follow "GIF89a" as 16-bit little-endian values, then fixed bytes for the
    // rest.
    return "GIF89a" + Le(w, 2) + Le(h, 2) + std::string("\x80\0\0\0\0\0\xff\xff\xff", 9) +
           std::string("\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3b", 16);
}
std::string JpegHeader(uint32_t w, uint32_t h) {
    // Height comes before width, both 16-bit big-endian; substr(2) elsewhere drops the two bytes
    // that the start marker holds.
    return std::string("\xff\xd8\xff\xc0\0\x0b\x08", 7) + Be(h, 2) + Be(w, 2) +
           std::string("\x01\x01\x11\0", 4);
}

TEST_F(HandleDevice, AFileTooShortForTheImageItDeclaresFailsToLoadWithoutDecoding) {
    TempDataFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each declares 4000 by 4000 pixels, 64 MB once decoded, in a file that
    // cannot hold them even at its format's best compression.
    const Case cases[] = {
        {"raw.tga", TgaHeader(2, 4000, 4000) + std::string(3, '\xff')},
        {"runs.tga", TgaHeader(10, 4000, 4000) + std::string(4000, '\xff')},
        {"short.png", PngHeader(4000, 4000) + std::string(100, '\0')},
        {"short.bmp", BmpHeader(4000, 4000) + std::string(100, '\0')},
        {"canvas.gif", GifHeader(4000, 4000)},
        {"short.jpg", JpegHeader(4000, 4000) + std::string(100, '\0')},
        // Negative BMP heights run top down; the size is what counts.
        {"upside.bmp", BmpHeader(4000, static_cast<uint32_t>(-4000)) + std::string(100, '\0')},
    };
    Start();
    for (const Case& c : cases) {
        const std::string path =
            folder.AddFile(std::string("Textures/") + c.name, c.bytes).string();
        ClearLog();
        GraphicsHandle handle;
        EXPECT_FALSE(device.LoadTexture(handle, path)) << c.name;
        EXPECT_EQ(Count(Log(), Block("FAILED TO LOAD TEXTURE: " + path)), 1) << c.name << Log();
        EXPECT_EQ(handle, GraphicsHandle{}) << c.name;
    }
    EXPECT_TRUE(device.textures.empty());

    // A negative height is a height too for the GPU's limit.
    const std::string tall =
        folder.AddFile("Textures/tall.bmp", BmpHeader(1, static_cast<uint32_t>(-20000))).string();
    ClearLog();
    GraphicsHandle refused;
    EXPECT_FALSE(device.LoadTexture(refused, tall));
    EXPECT_EQ(
        Count(Log(), Block("TEXTURE TOO LARGE: " + tall + " is 1 x 20000, over this GPU's 16384")),
        1)
        << Log();

    // A file that compresses well still loads: 2048 by 2048 of one colour.
    const std::string flat = (folder.exeFolder / "flat.png").string();
    // 2048 × 2048 × 4 = 16777216 zero bytes, which PNG compresses to a small file that must still
    // pass the too-short check.
    const std::vector<uint8_t> pixels(size_t{2048} * 2048 * 4, 0);
    ASSERT_TRUE(stbi_write_png(flat.c_str(), 2048, 2048, 4, pixels.data(), 2048 * 4));
    GraphicsHandle handle;
    EXPECT_TRUE(device.LoadTexture(handle, flat)) << Log();
}

// The PNG reader reserves a data chunk's declared length before reading it,
// so a chunk that claims more than the rest of the file leaves no image to
// decode; one that fits, up to the end chunk, still reads.
TEST(ImageHeaders, APngChunkLongerThanItsFileIsNoImage) {
    TempDataFolder folder;
    // 16 bytes of data and 4 of checksum fill the declared length exactly, and the end chunk
    // follows with a length of 0.
    const std::string fits = PngHeader(16, 16) + Be(16, 4) + "IDAT" + std::string(20, '\0') +
                             Be(0, 4) + "IEND" + std::string(4, '\0');
    // Declares close to 2 GB of data but is followed by only 16 bytes.
    const std::string claims =
        PngHeader(16, 16) + Be(0x7ffffff0, 4) + "IDAT" + std::string(16, '\0');
    EXPECT_TRUE(ReadImageHeader(folder.AddFile("Textures/fits.png", fits).string()));
    EXPECT_FALSE(ReadImageHeader(folder.AddFile("Textures/claims.png", claims).string()));
}

// JPEG segments: a Huffman table segment holding tables of the given class
// and number (0x10 is AC table 0) and numbers of 8- and 9-bit codes (their
// values zero), and a scan of one component naming the given tables (DC in
// the high half, AC in the low) over the given coefficients and successive
// approximation bits (a progressive scan refines where the high half is not
// 0), then its entropy-coded bytes.
struct HuffmanTable {
    // Table class in the high half, table number in the low half, as written into the segment.
    int classAndNumber;
    int eightBitCodes;
    int nineBitCodes;
};
std::string HuffmanSegment(std::initializer_list<HuffmanTable> tables) {
    // Each table is one class byte, sixteen code counts (lengths 1 to 7 and 10 to 16 zero, 8 and 9
    // given), then one zero value per code. Example: {0x00, 12, 0} takes 17 + 12 = 29 bytes.
    std::string content;
    for (const HuffmanTable& t : tables)
        content += static_cast<char>(t.classAndNumber) + std::string(7, '\0') +
                   static_cast<char>(t.eightBitCodes) + static_cast<char>(t.nineBitCodes) +
                   std::string(7, '\0') +
                   std::string(size_t(t.eightBitCodes + t.nineBitCodes), '\0');
    // The length field counts its own two bytes, so a single table of 29 bytes gives a length of
    // 31.
    return "\xff\xc4" + Be(uint32_t(content.size() + 2), 2) + content;
}
std::string Scan(const std::string& entropyCoded, char first = 0, char last = 0x3f,
                 char tables = 0x00, char approximation = 0x00) {
    // The tables byte comes before the first and last coefficients and the approximation bits. The
    // defaults 0 to 0x3f (63) cover all 64 coefficients, a full sequential scan.
    return std::string("\xff\xda\0\x08\x01\x01", 6) + tables + first + last + approximation +
           entropyCoded;
}

// The decoder of this system fills a 257-entry table from a Huffman table's
// code counts without checking their sum, reads the tables ahead of the frame
// even when only the header is asked for, and decodes a scan with a table
// never defined if the scan reads one: a file whose segments could not be a
// JPEG's is no image, wherever such a segment stands.
TEST(ImageHeaders, AJpegWhoseSegmentsCannotBeAJpegsIsNoImage) {
    TempDataFolder folder;
    const std::string start("\xff\xd8", 2);
    const std::string frame = JpegHeader(16, 16).substr(2);
    const std::string end("\xff\xd9", 2);
    // Stuffed zeros and a restart marker, one behind bytes that read as a
    // Huffman segment's marker when the stuffing is missed.
    const std::string entropyCoded("\x12\xff\0\xc4\x01\x13\xff\xd0\x55", 9);
    // The frame with its marker swapped, so the same 16 by 16 image is declared progressive.
    const std::string progressive = "\xff\xc2" + frame.substr(2);
    const std::string sequentialTables = HuffmanSegment({{0x00, 12, 0}, {0x10, 12, 0}});
    const std::string dcTable = HuffmanSegment({{0x00, 12, 0}});
    // Scans naming different DC and AC numbers show which half names which.
    const std::string threeTables = HuffmanSegment({{0x00, 12, 0}, {0x10, 12, 0}, {0x11, 12, 0}});
    // A DC-only first scan, which the refinements and AC scans below need ahead of them.
    const std::string dcFirst = Scan(entropyCoded, 0, 0);
    // 255 + 1 = 256 codes is the most a table may hold. Both 255 + 2 and 200 + 57 give 257, one
    // too many. In the tables byte, 0x01 names DC 0 and AC 1, both defined by threeTables; 0x10
    // names DC 1, which no segment defines.
    const struct {
        const char* name;
        std::string bytes;
        bool image;
    } cases[] = {
        {"full table", start + HuffmanSegment({{0x00, 255, 1}}) + frame + end, true},
        {"one code too many", start + HuffmanSegment({{0x00, 255, 2}}) + frame + end, false},
        {"second table over",
         start + HuffmanSegment({{0x00, 12, 0}, {0x11, 200, 57}}) + frame + end, false},
        // The nine bytes that read past the table of the decoder.
        {"nine bytes", std::string("\xff\xd8\xff\xc4\0\x13\0\xff\xff", 9), false},
        {"fill bytes first",
         std::string("\xff\xff\xd8", 3) + HuffmanSegment({{0x00, 255, 2}}) + frame, false},
        {"after a scan",
         start + frame + sequentialTables + Scan(entropyCoded) + HuffmanSegment({{0x10, 255, 1}}) +
             Scan("\x01") + end,
         true},
        {"over after a scan",
         start + frame + sequentialTables + Scan(entropyCoded) + HuffmanSegment({{0x10, 255, 2}}) +
             Scan("\x01") + end,
         false},
        {"scan before its tables", start + frame + Scan(entropyCoded) + end, false},
        {"scan without its AC table", start + frame + dcTable + Scan(entropyCoded) + end, false},
        {"progressive DC scan", start + progressive + dcTable + Scan(entropyCoded, 0, 0) + end,
         true},
        {"progressive AC scan without its table",
         start + progressive + dcTable + Scan(entropyCoded, 0, 0) + Scan("\x01", 1, 5) + end,
         false},
        {"progressive AC scan",
         start + progressive + dcTable + Scan(entropyCoded, 0, 0) +
             HuffmanSegment({{0x10, 12, 0}}) + Scan("\x01", 1, 5) + end,
         true},
        // A sequential scan reads both of its tables.
        {"DC 0 and AC 1", start + frame + threeTables + Scan(entropyCoded, 0, 0x3f, 0x01) + end,
         true},
        {"DC 1 and AC 0", start + frame + threeTables + Scan(entropyCoded, 0, 0x3f, 0x10) + end,
         false},
        {"DC 4 of four tables",
         start + frame + sequentialTables + Scan(entropyCoded, 0, 0x3f, 0x40) + end, false},
        // A progressive scan reads the tables of its coefficients' class only,
        // and a DC refinement none.
        {"progressive DC scan naming an undefined AC table",
         start + progressive + dcTable + Scan(entropyCoded, 0, 0, 0x01) + end, true},
        {"progressive DC scan without its DC table 1",
         start + progressive + sequentialTables + Scan(entropyCoded, 0, 0, 0x10) + end, false},
        {"DC refinement naming an undefined DC table",
         start + progressive + dcTable + dcFirst + Scan("\x01", 0, 0, 0x30, 0x10) + end, true},
        {"progressive AC scan naming an undefined DC table",
         start + progressive + dcTable + dcFirst + HuffmanSegment({{0x10, 12, 0}}) +
             Scan("\x01", 1, 5, 0x10) + end,
         true},
        {"progressive AC scan without its AC table 1",
         start + progressive + sequentialTables + dcFirst + Scan("\x01", 1, 5, 0x01) + end, false},
        {"AC refinement without its table",
         start + progressive + dcTable + dcFirst + Scan("\x01", 1, 5, 0x00, 0x10) + end, false},
        {"scan header cut short",
         start + frame + sequentialTables + std::string("\xff\xda\0\x06\x01\x01\0\0", 8), false},
        {"table cut short", start + "\xff\xc4" + Be(12, 2) + std::string(10, '\0') + frame, false},
        {"table past its segment",
         start + "\xff\xc4" + Be(19, 2) + std::string(8, '\0') + "\x09" + std::string(8, '\0') +
             frame,
         false},
        {"segment past the file", start + "\xff\xe0" + Be(4096, 2) + "JFIF" + frame, false},
        {"segment under its length", start + "\xff\xe0" + Be(1, 2) + frame, false},
        {"cut in the length", start + frame + "\xff\xe0\x01", false},
        {"no end", start + frame, true},
    };
    for (const auto& c : cases) {
        // Only whether a header comes back counts; the image is never decoded here.
        const std::string path =
            folder.AddFile(std::string("Textures/") + c.name + ".jpg", c.bytes);
        EXPECT_EQ(ReadImageHeader(path).has_value(), c.image) << c.name;
    }
}

TEST_F(HandleDevice, AJpegWithTooManyHuffmanCodesFailsToLoadAndAGoodOneLoads) {
    TempDataFolder folder;
    // The same nine bytes as the "nine bytes" header case, now taken through LoadTexture.
    const std::string nine =
        folder.AddFile("Textures/nine.jpg", std::string("\xff\xd8\xff\xc4\0\x13\0\xff\xff", 9))
            .string();
    const std::string good = (folder.exeFolder / "good.jpg").string();
    const std::vector<uint8_t> pixels(size_t{24} * 16 * 4, 90);
    // A real 24 by 16 JPEG at quality 90, written by stb, as the load that must succeed.
    ASSERT_TRUE(stbi_write_jpg(good.c_str(), 24, 16, 4, pixels.data(), 90));
    Start();
    GraphicsHandle handle;
    EXPECT_FALSE(device.LoadTexture(handle, nine));
    EXPECT_EQ(Count(Log(), Block("FAILED TO LOAD TEXTURE: " + nine)), 1) << Log();
    EXPECT_EQ(handle, GraphicsHandle{});
    EXPECT_TRUE(device.LoadTexture(handle, good)) << Log();
}

// Encoders name a table in a DC refinement scan, which decodes with none: one
// never defined there is no fault. An 8 by 8 grey image: its first scan gives
// the DC coefficient 0, its refinement adds 1, 16 once dequantized, which
// lifts every pixel from 128 to 130.
TEST_F(HandleDevice, AProgressiveJpegNamingAnUndefinedTableInItsDcRefinementLoads) {
    TempDataFolder folder;
    // The first quantization value is 16 and the other 63 are 1; only the first matters for a flat
    // image with no AC data.
    const std::string quantization = std::string("\xff\xdb\0\x43\0\x10", 6) + std::string(63, 1);
    // substr(4) drops both the start marker and the frame marker, so the progressive marker can
    // stand in place of the latter.
    const std::string bytes = std::string("\xff\xd8", 2) + quantization + "\xff\xc2" +
                              JpegHeader(8, 8).substr(4) + HuffmanSegment({{0x00, 12, 0}}) +
                              Scan(std::string(1, '\0'), 0, 0, 0x00, 0x01) +
                              Scan(std::string("\xff\0", 2), 0, 0, 0x30, 0x10) + "\xff\xd9";
    const std::string path = folder.AddFile("Textures/refined.jpg", bytes).string();
    Start();
    GraphicsHandle handle;
    EXPECT_TRUE(device.LoadTexture(handle, path)) << Log();
    EXPECT_EQ(Log(), "");
    // The refinement is decoded.
    int w = 0, h = 0, channels = 0;
    // One channel is asked for, so w × h bytes come back, 64 here.
    const DecodedPixels pixels(stbi_load(path.c_str(), &w, &h, &channels, 1));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + w * h),
              std::vector<uint8_t>(64, 130));
}

TEST_F(HandleDevice, WorkerTexturesTakeTheirSlotAtOnceAndUploadOnTheMainThread) {
    TempDataFolder folder;
    const auto path = (folder.exeFolder / "hero.png").string();
    const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9};
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 4, pixels, 8));
    Start();
    GraphicsHandle first, second;
    std::thread worker([&] {
        device.LoadTexture(first, path);
        device.LoadTexture(second, path);
    });
    worker.join();
    EXPECT_EQ(first, (GraphicsHandle{textureHandle, 0}));
    EXPECT_EQ(second, (GraphicsHandle{textureHandle, 1}));
    // A GPU name of 0 means the pixels are waiting; nothing was uploaded from the worker thread.
    EXPECT_EQ(device.textures[0], 0u) << "not uploaded off the main thread";

    // Released before its upload: the slot is queued and stays empty.
    GraphicsHandle dropped = second;
    device.Release(dropped);
    // Only the slot still live is uploaded; the released one keeps name 0.
    device.UploadPendingTextures();
    EXPECT_NE(device.textures[0], 0u);
    EXPECT_EQ(device.textures[1], 0u);
    // The released slot 1 waits in the queue.
    EXPECT_EQ(device.releasedHandles.size(), 1u);

    GraphicsHandle onMain;
    ASSERT_TRUE(device.LoadTexture(onMain, path));
    // A load on the main thread takes the queued slot 1 and uploads at once.
    EXPECT_EQ(onMain, (GraphicsHandle{textureHandle, 1}));
    EXPECT_NE(device.textures[1], 0u);
}

TEST_F(HandleDevice, SoftwareRendererAsksOnceAndNoEndsTheStart) {
    const struct {
        const char* renderer;
        bool answer;
        size_t questions;
        bool started;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, 1, false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true, 1, true},
        {"softpipe", true, 1, true},
        {"AMD Radeon RX 6600", false, 0, true},
    };
    for (const auto& c : cases) {
        GraphicsDevice fresh;
        // The renderer name the native layer reports; answer is the fixture's scripted reply to
        // the yes/no question.
        native->renderer = c.renderer;
        answer = c.answer;
        questions.clear();
        EXPECT_EQ(fresh.Initialize(*window), c.started) << c.renderer;
        EXPECT_EQ(fresh.HasDevice(), c.started) << c.renderer;
        EXPECT_EQ(fresh.Initialize(*window), c.started) << "a second start asks nothing more";
        // A refused start asks again on the second Initialize, giving two questions; an accepted
        // one asks once and then no more. A renderer not on the software list is never asked.
        ASSERT_EQ(questions.size(), c.questions * (c.started ? 1 : 2)) << c.renderer;
        if (!questions.empty()) {
            EXPECT_EQ(questions[0], "Graphics Card Compatibility|This graphics card is not "
                                    "recommended for this game.\n Do you want to continue anyway?");
        }
    }
}

TEST_F(HandleDevice, NoContextIsAFailedStart) {
    // With no GPU context, Initialize must fail and report the swap chain message.
    native->gpuAvailable = false;
    EXPECT_FALSE(device.Initialize(*window));
    EXPECT_FALSE(device.HasDevice());
    EXPECT_EQ(Count(Log(), Block("FAILED TO CREATE CONSTANT SWAP CHAIN")), 1);
}

TEST_F(HandleDevice, FailedCreationsLeaveTheHandleAndTheTables) {
    Start();
    GraphicsHandle handle{3, 3};
    // A null source with zero size fails both buffers, each with its own message, and the handle
    // keeps its filled value.
    EXPECT_FALSE(device.CreateInstanceBuffer(handle, nullptr, 0));
    EXPECT_EQ(Count(Log(), Block("FAILED TO CREATE INSTANCE BUFFER")), 1);
    EXPECT_FALSE(device.CreateIndexBuffer(handle, nullptr, 0));
    EXPECT_EQ(Count(Log(), Block("FAILED TO CREATE INDEX BUFFER")), 1);
    EXPECT_EQ(handle, (GraphicsHandle{3, 3}));
    EXPECT_TRUE(device.vertexBuffers.empty());
    EXPECT_TRUE(device.indexBuffers.empty());
}

TEST_F(HandleDevice, QuadBuffersHoldTheUnitQuadAndLine) {
    Start();
    GraphicsHandle vertices, indices;
    ASSERT_TRUE(device.CreateQuadVertexBuffer(vertices));
    ASSERT_TRUE(device.CreateQuadIndexBuffer(indices));
    const auto& v = gpu->buffers.at(device.vertexBuffers[0]);
    // 120 bytes is 30 floats: six vertices of x, y, z, u, v, matching the 20-byte stride used
    // elsewhere.
    ASSERT_EQ(v.size(), 120u);
    float floats[30];
    std::memcpy(floats, v.data(), sizeof(floats));
    // Four corners of a unit quad centred on the origin, for example vertex 0 at (-0.5, 0.5) with
    // uv (0, 0) and vertex 3 at (0.5, -0.5) with uv (1, 1). Two further vertices lie at y = 0
    // across its width.
    const float expected[30] = {-0.5f, 0.5f,  0, 0, 0, 0.5f,  0.5f, 0, 1, 0, -0.5f, -0.5f, 0, 0, 1,
                                0.5f,  -0.5f, 0, 1, 1, -0.5f, 0,    0, 0, 0, 0.5f,  0,     0, 1, 0};
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(floats[i], expected[i]) << i;
    const auto& ix = gpu->buffers.at(device.indexBuffers[0]);
    uint32_t read[6];
    ASSERT_EQ(ix.size(), sizeof(read));
    std::memcpy(read, ix.data(), sizeof(read));
    // Two triangles, 0-1-2 and 2-1-3, over the four corners; the two y = 0 vertices are not
    // indexed.
    EXPECT_EQ(std::vector<uint32_t>(read, read + 6), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
}

} // namespace
} // namespace Trel::testing
