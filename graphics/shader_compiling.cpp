/*
 * Turns HLSL source files into GPU programs and, for vertex shaders, into a matching vertex
 * format. CompileStage reads the source and first tries a program binary cached under a key built
 * from compiler identity, entry, target and source; otherwise it compiles the HLSL to GLSL,
 * creates the program and keeps it under that key. A failed compile or creation writes VSOUT.log
 * or PSOUT.log and reports an error. CreateVertexShader then links each shader input by semantic
 * to a slot-0 quad attribute or a packed slot-1 instance attribute, and the release methods delete
 * the GPU objects, zero the entry and queue the handle.
 */
#include "graphics/device_tables.h"
#include "graphics/graphics_device.h"
#include "platform/program_cache.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Trel {

using platform::AttributeType;
using platform::GpuName;

namespace {

// One instance format's attribute type and component count, plus its size in bytes, which advances
// the slot-1 offset.
struct FormatInfo {
    AttributeType type;
    int components;
    uint32_t bytes;
};

// Any format not listed gives nullopt, which makes CreateVertexShader fail its input layout.
std::optional<FormatInfo> InfoOfFormat(int format) {
    switch (format) {
    case GpuFormat::r32g32b32a32Float:
        return FormatInfo{AttributeType::float32, 4, 16};
    case GpuFormat::r32g32b32Float:
        return FormatInfo{AttributeType::float32, 3, 12};
    case GpuFormat::r32g32Float:
        return FormatInfo{AttributeType::float32, 2, 8};
    case GpuFormat::r32Float:
        return FormatInfo{AttributeType::float32, 1, 4};
    case GpuFormat::r32Uint:
        return FormatInfo{AttributeType::uint32, 1, 4};
    case GpuFormat::r8Uint:
        return FormatInfo{AttributeType::uint8, 1, 1};
    default:
        return std::nullopt;
    }
}

// Reads the file as raw bytes; false only when it cannot be opened, and then `text` is left
// untouched.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

// Truncates first, so each log holds only the latest failure.
void WriteLog(const char* name, const std::string& log) {
    std::ofstream file(name, std::ios::trunc);
    file << log;
}

} // namespace

bool GraphicsDevice::CompileStage(platform::ShaderStage stage, const std::string& path,
                                  const std::string& entry, int onlyTarget, GpuName& program,
                                  std::vector<platform::ShaderInput>* inputs) {
    const bool vertex = stage == platform::ShaderStage::vertex;
    platform::CompiledShader compiled;
    std::string source;
    const bool read = ReadFile(path, source);
    // A program compiled in an earlier run with this driver from this very
    // source is made from its binary, which skips both compilers: on a
    // software renderer they are most of the start-up's time.
    const std::string key = platform::HlslCompilerIdentity() + "\n" + entry + " " +
                            std::to_string(onlyTarget) + "\n" + source;
    // The cache is tried only with a readable source and a device, since the key includes the
    // source text.
    if (read && gpu_) {
        program = platform::ProgramFromCache(*gpu_, stage, key, inputs);
        if (program)
            return true;
    }
    if (read)
        compiled = platform::CompileHlsl(source, entry, stage, path, onlyTarget);
    else
        compiled.log = path + ": cannot open the file\n";
    if (!compiled.ok) {
        WriteLog(vertex ? "VSOUT.log" : "PSOUT.log", compiled.log);
        ReportError(vertex ? "FAILED TO COMPILE VERTEX SHADER :: CHECK VSOUT.log"
                           : "FAILED TO COMPILE PIXEL SHADER :: CHECK PSOUT.log");
        return false;
    }
    std::string log;
    // Without a device the program stays 0, and the check below treats that as a creation failure.
    program = gpu_ ? gpu_->CreateProgram(stage, compiled.glsl, log) : 0;
    if (CheckResult(program == 0,
                    vertex ? "FAILED TO CREATE VERTEX SHADER" : "FAILED TO CREATE PIXEL SHADER")) {
        WriteLog(vertex ? "VSOUT.log" : "PSOUT.log", log);
        return false;
    }
    // Kept under the same key, so a later lookup with identical compiler, entry, target and source
    // finds it.
    platform::KeepProgram(*gpu_, stage, program, key, compiled.inputs);
    if (inputs)
        *inputs = std::move(compiled.inputs);
    return true;
}

bool GraphicsDevice::CreateVertexShader(GraphicsHandle& handle, const std::string& path,
                                        const std::vector<InstanceElement>& elements,
                                        const std::string& entry) {
    GpuName program = 0;
    std::vector<platform::ShaderInput> inputs;
    if (!CompileStage(platform::ShaderStage::vertex, path, entry, -1, program, &inputs))
        return false;

    // The quad's position and uv in slot 0, then the instance elements
    // packed one after another in slot 1.
    struct Element {
        std::string semantic;
        platform::VertexAttribute attribute;
    };
    std::vector<Element> layout = {
        {"POSITION0", {0, 0, AttributeType::float32, 3, 0, false}},
        {"TEXCOORD0", {0, 0, AttributeType::float32, 2, 12, false}},
    };
    // Turns false on an unknown instance format or on a shader input with no matching semantic;
    // then no vertex format is made.
    bool valid = true;
    // Instance elements are packed back to back: for example r32g32b32Float then r32Float sit at
    // offsets 0 and 12, 16 bytes in all.
    uint32_t offset = 0;
    for (const InstanceElement& element : elements) {
        const auto info = InfoOfFormat(element.format);
        if (!info) {
            valid = false;
            break;
        }
        layout.push_back({platform::CanonicalSemantic(element.semantic, element.semanticIndex),
                          {0, 1, info->type, info->components, offset, element.perInstance}});
        offset += info->bytes;
    }
    std::vector<platform::VertexAttribute> attributes;
    // Only inputs the shader declares become attributes, each at the shader's own location; layout
    // elements it never reads are left out.
    for (const platform::ShaderInput& input : inputs) {
        const auto match = std::find_if(layout.begin(), layout.end(), [&](const Element& e) {
            return e.semantic == input.semantic;
        });
        if (match == layout.end()) {
            valid = false;
            break;
        }
        platform::VertexAttribute attribute = match->attribute;
        attribute.location = input.location;
        attributes.push_back(attribute);
    }
    const GpuName format = valid ? gpu_->CreateVertexFormat(attributes) : 0;
    if (CheckResult(format == 0, "FAILED TO CREATE INPUT LAYOUT")) {
        // Deletes the compiled program so a failed layout leaves no GPU object behind.
        gpu_->DeleteProgram(program);
        return false;
    }
    Store(vertexShaders, handle, vertexShaderHandle, VertexShaderEntry{program, format});
    return true;
}

bool GraphicsDevice::CreatePixelShader(GraphicsHandle& handle, const std::string& path,
                                       const std::string& entry, int onlyTarget) {
    GpuName program = 0;
    if (!CompileStage(platform::ShaderStage::pixel, path, entry, onlyTarget, program, nullptr))
        return false;
    Store(pixelShaders, handle, pixelShaderHandle, program);
    return true;
}

void GraphicsDevice::ReleaseVertexShader(GraphicsHandle handle) {
    auto* entry = Slot(vertexShaders, handle, vertexShaderHandle, "INCORRECT TYPE: VS");
    // Both names zero means the slot is already released, so the handle is not queued a second
    // time.
    if (!entry || (entry->program == 0 && entry->layout == 0))
        return;
    DeleteProgram(entry->program);
    gpu_->DeleteVertexFormat(entry->layout);
    // Clears the tracked format so the device state no longer names the deleted one.
    if (state_.vertexFormat == entry->layout)
        state_.vertexFormat = 0;
    *entry = {};
    releasedHandles.push_back(handle);
}

void GraphicsDevice::ReleasePixelShader(GraphicsHandle handle) {
    auto* program = Slot(pixelShaders, handle, pixelShaderHandle, "INCORRECT TYPE: PS");
    if (!program || *program == 0)
        return;
    DeleteProgram(*program);
    *program = 0;
    releasedHandles.push_back(handle);
}

} // namespace Trel
