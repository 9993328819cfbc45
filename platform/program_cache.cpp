/*
 * Keeps compiled GPU program binaries on disk between runs, one file per key, so that a later run
 * can rebuild a program without compiling it. WriteCachedProgram lays out the magic bytes, the
 * key, the count of inputs and each input, then the length-prefixed binary, and ends with a hash
 * over all of that; ReadCachedProgram checks each part in the same order and answers nothing at
 * the first mismatch. Writer and Reader copy integers in host byte order. ProgramFromCache and
 * KeepProgram put the driver identity and the stage in front of the caller's key, so a binary only
 * ever goes back to the same driver and stage.
 */
#include "platform/program_cache.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Trel::platform {

namespace {

namespace fs = std::filesystem;

// Opens every file; a file that does not start with these eight bytes is refused.
constexpr char magic[8] = {'T', 'R', 'E', 'L', 'P', 'R', 'G', '1'};
// Far beyond any program's binary: a larger file is not one of ours.
constexpr std::uintmax_t largestFile = 64u << 20;

// The hash starts from the default seed unless one is passed, so a caller can carry it on over a
// second buffer; a count of zero returns the seed unchanged.
uint64_t Fnv1a(const uint8_t* bytes, size_t count, uint64_t hash = 14695981039346656037ull) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// Names the file for a key; two keys with the same hash would share one file, which is why the
// reader compares the stored key.
uint64_t Fnv1a(const std::string& text) {
    return Fnv1a(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Appends values to out in host byte order; text goes in as a 32-bit length and then its bytes,
// with no terminator.
class Writer {
  public:
    void Bytes(const void* data, size_t count) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + count);
    }
    void U32(uint32_t value) { Bytes(&value, sizeof value); }
    void U64(uint64_t value) { Bytes(&value, sizeof value); }
    void Text(const std::string& text) {
        U32(static_cast<uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    std::vector<uint8_t> out;
};

// Every read checks what is left first: a count read from the file is never
// trusted to size anything before it is found to fit.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : at_(data), left_(size) {}
    // On false nothing is consumed, so the position stays where it was.
    bool Bytes(void* into, size_t count) {
        if (count > left_)
            return false;
        std::memcpy(into, at_, count);
        at_ += count;
        left_ -= count;
        return true;
    }
    bool U32(uint32_t& value) { return Bytes(&value, sizeof value); }
    // The length is read first and then checked against what is left: with 5 bytes left and a
    // stored length of 100, this fails without touching text.
    bool Text(std::string& text) {
        uint32_t size = 0;
        if (!U32(size) || size > left_)
            return false;
        text.assign(reinterpret_cast<const char*>(at_), size);
        at_ += size;
        left_ -= size;
        return true;
    }
    // Same layout and check as Text, but into bytes.
    bool Blob(std::vector<uint8_t>& blob) {
        uint32_t size = 0;
        if (!U32(size) || size > left_)
            return false;
        blob.assign(at_, at_ + size);
        at_ += size;
        left_ -= size;
        return true;
    }
    // The reader requires zero here after the binary, so any trailing bytes reject the file.
    size_t Left() const { return left_; }

  private:
    const uint8_t* at_;
    size_t left_;
};

// Binaries are only ever handed back to the driver that made them.
std::string DriverKey(Gpu& gpu, ShaderStage stage, const std::string& key) {
    // The parts are joined with newlines: key "k" for a pixel stage becomes the driver identity,
    // then "pixel\n", then "k".
    return gpu.DriverIdentity() + (stage == ShaderStage::vertex ? "vertex\n" : "pixel\n") + key;
}

// Fills from the last digit back, four bits at a time, always to 16 digits: 255 gives
// "00000000000000ff".
std::string HexOf(uint64_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        hex[static_cast<size_t>(i)] = digits[value & 0xF];
    return hex;
}

} // namespace

// Only absolute paths are taken, so a relative XDG_CACHE_HOME or HOME is passed over; an empty
// result turns caching off.
std::string ProgramCacheFolder() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome && cacheHome[0] == '/')
        return (fs::path(cacheHome) / "quorvane" / "programs").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return (fs::path(home) / ".cache" / "quorvane" / "programs").string();
    return {};
}

std::string CachedProgramPath(const std::string& key) {
    const std::string folder = ProgramCacheFolder();
    if (folder.empty())
        return {};
    // The file name is the key's hash in 16 hex digits plus ".program".
    return (fs::path(folder) / (HexOf(Fnv1a(key)) + ".program")).string();
}

std::optional<CachedProgram> ReadCachedProgram(const std::string& key) {
    const std::string path = CachedProgramPath(key);
    if (path.empty())
        return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // The size is checked before anything is allocated: at least the magic and the 8-byte hash (16
    // bytes), and at most largestFile.
    if (error || size < sizeof magic + 8 || size > largestFile)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A short or failed read rejects the file.
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;

    // The checksum closes the file and covers all before it.
    const size_t body = bytes.size() - 8;
    // The stored hash is read in host byte order, the same order Writer used to append it.
    uint64_t checksum = 0;
    std::memcpy(&checksum, bytes.data() + body, sizeof checksum);
    if (checksum != Fnv1a(bytes.data(), body) || std::memcmp(bytes.data(), magic, sizeof magic))
        return std::nullopt;
    // The reader sees only the bytes between the magic and the trailing hash.
    Reader reader(bytes.data() + sizeof magic, body - sizeof magic);
    std::string storedKey;
    uint32_t inputCount = 0;
    if (!reader.Text(storedKey) || storedKey != key || !reader.U32(inputCount))
        return std::nullopt;
    CachedProgram program;
    for (uint32_t i = 0; i < inputCount; ++i) {
        ShaderInput input;
        uint8_t integer = 0;
        // The integer flag was written as one byte, 0 or 1; any other value rejects the file.
        if (!reader.Text(input.semantic) || !reader.U32(input.location) ||
            !reader.Bytes(&integer, 1) || integer > 1)
            return std::nullopt;
        input.integer = integer != 0;
        program.inputs.push_back(std::move(input));
    }
    // An empty binary is refused, matching the writer, which never stores one.
    if (!reader.Blob(program.binary) || program.binary.empty() || reader.Left() != 0)
        return std::nullopt;
    return program;
}

// Every failure here just returns; the next run then finds no file, or the old one, and compiles
// again.
void WriteCachedProgram(const std::string& key, const CachedProgram& program) {
    const std::string path = CachedProgramPath(key);
    if (path.empty() || program.binary.empty())
        return;
    Writer writer;
    writer.Bytes(magic, sizeof magic);
    writer.Text(key);
    writer.U32(static_cast<uint32_t>(program.inputs.size()));
    for (const ShaderInput& input : program.inputs) {
        writer.Text(input.semantic);
        writer.U32(input.location);
        const uint8_t integer = input.integer ? 1 : 0;
        writer.Bytes(&integer, 1);
    }
    writer.U32(static_cast<uint32_t>(program.binary.size()));
    writer.Bytes(program.binary.data(), program.binary.size());
    // The hash covers every byte written so far and is itself appended last, where the reader
    // looks for it.
    writer.U64(Fnv1a(writer.out.data(), writer.out.size()));

    // Written whole under another name, then renamed over: a game running
    // beside this one, or this one ending halfway, never leaves half a file
    // under the real name.
    std::error_code error;
    // The folder is created on each write, since the user may have deleted it.
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error)
        return;
    // The process id in the name keeps two processes writing the same key from sharing one
    // temporary file.
    const std::string partial = path + "." + std::to_string(getpid()) + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(writer.out.data()),
                   static_cast<std::streamsize>(writer.out.size()));
        // A failed write or flush deletes the partial file instead of renaming it.
        if (!file.flush()) {
            file.close();
            fs::remove(partial, error);
            return;
        }
    }
    // On one filesystem a rename replaces the target in one step, so readers see either the old
    // file or the whole new one.
    fs::rename(partial, path, error);
    if (error)
        fs::remove(partial, error);
}

// Returns 0 when there is no usable file, or when the driver refuses the binary; inputs is filled
// only once a program exists.
GpuName ProgramFromCache(Gpu& gpu, ShaderStage stage, const std::string& key,
                         std::vector<ShaderInput>* inputs) {
    std::optional<CachedProgram> cached = ReadCachedProgram(DriverKey(gpu, stage, key));
    if (!cached)
        return 0;
    const GpuName program = gpu.ProgramFromBinary(stage, cached->binary);
    if (program && inputs)
        *inputs = std::move(cached->inputs);
    return program;
}

void KeepProgram(Gpu& gpu, ShaderStage stage, GpuName program, const std::string& key,
                 const std::vector<ShaderInput>& inputs) {
    // A driver can offer no binary for a program; then nothing is written.
    std::vector<uint8_t> binary = gpu.ProgramBinary(program);
    if (!binary.empty())
        WriteCachedProgram(DriverKey(gpu, stage, key), {std::move(binary), inputs});
}

} // namespace Trel::platform
