#pragma once

#include "platform/hlsl_compiler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Trel::platform {

// A compiled shader program as the driver hands it out, with the vertex
// inputs its source declared: enough to make it again in a later run without
// compiling anything.
struct CachedProgram {
    std::vector<uint8_t> binary;
    std::vector<ShaderInput> inputs;
};

// Compiled programs kept between runs, one file each in the user's cache
// folder (ProgramCacheFolder), named after a hash of the key: the key names
// everything the program was made from (driver, compiler, stage, source).
// The user may delete the folder at any time. A file that is missing,
// truncated, corrupt or made for another key reads as none, and the caller
// compiles and writes it again; nothing here ever fails loudly.
std::optional<CachedProgram> ReadCachedProgram(const std::string& key);
void WriteCachedProgram(const std::string& key, const CachedProgram& program);

// The program KeepProgram kept for this GPU's driver under the key (which
// names what the program is made from), made from its binary, with the
// inputs it was kept with; 0 when there is none the driver takes.
GpuName ProgramFromCache(Gpu& gpu, ShaderStage stage, const std::string& key,
                         std::vector<ShaderInput>* inputs);
// Keeps a program just compiled from what the key names, where the driver
// offers its binary.
void KeepProgram(Gpu& gpu, ShaderStage stage, GpuName program, const std::string& key,
                 const std::vector<ShaderInput>& inputs);

// $XDG_CACHE_HOME/quorvane/programs, else ~/.cache/quorvane/programs; empty
// when neither can be found (nothing is then kept).
std::string ProgramCacheFolder();
// The file that holds the program of this key, in that folder.
std::string CachedProgramPath(const std::string& key);

} // namespace Trel::platform
