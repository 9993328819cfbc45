#pragma once

#include "platform/gpu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Trel::platform {

// A vertex input the shader reads: its semantic in upper case with the
// index written out ("TEXCOORD0"), its location, and whether it is an
// integer.
struct ShaderInput {
    std::string semantic;
    uint32_t location = 0;
    bool integer = false;
};

struct CompiledShader {
    bool ok = false;
    std::string glsl;
    std::string log;
    std::vector<ShaderInput> inputs; // vertex stage only
};

// HLSL source to GLSL 4.50 through SPIR-V. The vertex stage's Y is flipped
// so that what is drawn keeps a top-left origin in every render target.
// A missing entry point is a failure. A pixel shader compiled for one of its
// targets only (onlyTarget 0 or more) writes that output alone, into its
// first draw target, and keeps the others as locals, so the driver drops the
// work that only they needed; a shader without that output does not compile.
CompiledShader CompileHlsl(const std::string& source, const std::string& entry, ShaderStage stage,
                           const std::string& name, int onlyTarget = -1);

// Names the compiler and the GLSL it makes from a source: what CompileHlsl
// returns for a source changes only when this does.
std::string HlslCompilerIdentity();

// "TEXCOORD" and "texcoord0" both become "TEXCOORD0".
std::string CanonicalSemantic(const std::string& semantic, int index);

} // namespace Trel::platform
