/*
 * Turns HLSL source into GLSL 4.50 text in two stages. CompileHlsl has glslang parse, link and map
 * the HLSL, then lower it to SPIR-V. ToGlsl has SPIRV-Cross rewrite that SPIR-V as GLSL. On the
 * way, ToGlsl merges each texture and sampler pair, can keep a single pixel-shader target, and
 * records each vertex input's semantic, location and whether it is an integer. Each failure ends
 * with the reason in the result's log and its ok flag false.
 */
#include "platform/hlsl_compiler.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#define ENABLE_HLSL
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/build_info.h>
#include <spirv_cross/spirv_glsl.hpp>

namespace Trel::platform {

namespace {

// glslang keeps process-wide tables; it is set up once and never torn down
// (other threads may be compiling when the process ends).
void StartGlslang() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// A pixel shader's outputs become draw-target outputs in GLSL whether a
// target takes them or not, and the driver works each of them out: for
// drawing into one target, the others become plain globals, which the
// driver's compiler drops with the work only they needed.
class GlslCompiler final : public spirv_cross::CompilerGLSL {
  public:
    using CompilerGLSL::CompilerGLSL;

    // The output located at `kept` moves to location 0 and every other output loses its location
    // and becomes private; with outputs at 0, 1 and 2 and kept = 1, the one at 1 is written to
    // target 0. Throws when no output has that location.
    void KeepOnlyTarget(uint32_t kept) {
        bool found = false;
        for (const auto& output : get_shader_resources().stage_outputs) {
            if (get_decoration(output.id, spv::DecorationLocation) == kept) {
                set_decoration(output.id, spv::DecorationLocation, 0);
                found = true;
            } else {
                unset_decoration(output.id, spv::DecorationLocation);
                get<spirv_cross::SPIRVariable>(output.id).storage = spv::StorageClassPrivate;
            }
        }
        if (!found)
            throw std::runtime_error("the shader writes no target " + std::to_string(kept));
    }
};

// Appends to `inputs` only for the vertex stage and never clears it. KeepOnlyTarget's throw and
// SPIRV-Cross errors pass out of here to CompileHlsl.
std::string ToGlsl(std::vector<uint32_t> spirv, ShaderStage stage, int onlyTarget,
                   std::vector<ShaderInput>& inputs) {
    GlslCompiler compiler(std::move(spirv));
    spirv_cross::CompilerGLSL::Options options;
    options.version = 450;
    options.es = false;
    options.separate_shader_objects = true;
    // Only vertex shaders get the position rewritten: Y is flipped and depth is remapped from 0..w
    // to -w..w.
    options.vertex.flip_vert_y = stage == ShaderStage::vertex;
    options.vertex.fixup_clipspace = stage == ShaderStage::vertex;
    compiler.set_common_options(options);

    // Texture and sampler pairs become one sampler at the texture's slot.
    compiler.build_combined_image_samplers();
    // Must follow build_combined_image_samplers, which is what creates the combined ids; each
    // combined sampler takes the image's binding.
    for (const auto& combined : compiler.get_combined_image_samplers()) {
        compiler.set_decoration(combined.combined_id, spv::DecorationBinding,
                                compiler.get_decoration(combined.image_id, spv::DecorationBinding));
    }

    // A negative onlyTarget keeps every output, and vertex shaders ignore it.
    if (stage == ShaderStage::pixel && onlyTarget >= 0)
        compiler.KeepOnlyTarget(static_cast<uint32_t>(onlyTarget));
    if (stage == ShaderStage::vertex) {
        const auto resources = compiler.get_shader_resources();
        for (const auto& input : resources.stage_inputs) {
            const std::string semantic =
                compiler.get_decoration_string(input.id, spv::DecorationHlslSemanticGOOGLE);
            const auto& type = compiler.get_type(input.base_type_id);
            // Only these four base types count as integer; floats and any other type give false.
            const bool integer = type.basetype == spirv_cross::SPIRType::UInt ||
                                 type.basetype == spirv_cross::SPIRType::Int ||
                                 type.basetype == spirv_cross::SPIRType::UByte ||
                                 type.basetype == spirv_cross::SPIRType::SByte;
            // Index -1 makes CanonicalSemantic add 0 to a semantic with no trailing digit, so
            // "texcoord" becomes "TEXCOORD0" while "TEXCOORD1" stays as it is.
            inputs.push_back({CanonicalSemantic(semantic, -1),
                              compiler.get_decoration(input.id, spv::DecorationLocation), integer});
        }
    }
    return compiler.compile();
}

} // namespace

// Combines glslang's version numbers with a fixed ", GLSL 1".
std::string HlslCompilerIdentity() {
    // The second number changes with the options and the rewriting above.
    return "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." +
           std::to_string(GLSLANG_VERSION_MINOR) + "." + std::to_string(GLSLANG_VERSION_PATCH) +
           ", GLSL 1";
}

// Uppercases the semantic. One ending in a digit is returned as it is; otherwise the index is
// appended, with a negative index taken as 0. So ("Color", 2) gives "COLOR2", ("pos1", 5) gives
// "POS1", and ("", -1) gives "0".
std::string CanonicalSemantic(const std::string& semantic, int index) {
    std::string upper = semantic;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!upper.empty() && std::isdigit(static_cast<unsigned char>(upper.back())))
        return upper;
    return upper + std::to_string(index < 0 ? 0 : index);
}

CompiledShader CompileHlsl(const std::string& source, const std::string& entry, ShaderStage stage,
                           const std::string& name, int onlyTarget) {
    StartGlslang();
    CompiledShader result;
    const EShLanguage language = stage == ShaderStage::vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    const char* text = source.c_str();
    const int length = static_cast<int>(source.size());
    const char* names = name.c_str();
    // One source string, labelled with `name`.
    shader.setStringsWithLengthsAndNames(&text, &length, &names, 1);
    shader.setEntryPoint(entry.c_str());
    shader.setSourceEntryPoint(entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules |
                                                   EShMsgReadHlsl | EShMsgHlslOffsets);
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, messages);
    result.log = shader.getInfoLog();
    result.log += shader.getInfoDebugLog();
    if (!parsed)
        return result;
    // glslang only warns about an entry point it cannot find.
    if (result.log.find("Entry point not found") != std::string::npos)
        return result;

    glslang::TProgram program;
    program.addShader(&shader);
    // mapIO runs only after a successful link, because && stops at a failed link.
    const bool linked = program.link(messages) && program.mapIO();
    result.log += program.getInfoLog();
    if (!linked || !program.getIntermediate(language))
        return result;

    std::vector<uint32_t> spirv;
    glslang::SpvOptions spvOptions;
    spvOptions.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &spvOptions);
    // An exception's text is added to the log, and ok stays false.
    try {
        result.glsl = ToGlsl(std::move(spirv), stage, onlyTarget, result.inputs);
    } catch (const std::exception& error) {
        result.log += error.what();
        return result;
    }
    // The only place ok is set; every earlier return leaves it false.
    result.ok = true;
    return result;
}

} // namespace Trel::platform
