#include "platform/program_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace Trel::platform {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A file's closing eight bytes check all before them (FNV-1a, 64 bits): a
// fixture that lies inside a file while keeping it self-consistent sets them
// again.
void Reseal(std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    std::memcpy(bytes.data() + bytes.size() - 8, &hash, 8);
}

// The cache in a fresh folder of its own for the test.
class ProgramCache : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "trel-cache-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        setenv("XDG_CACHE_HOME", home.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    std::string home;
};

TEST_F(ProgramCache, LivesInTheUsersCacheFolder) {
    EXPECT_EQ(ProgramCacheFolder(), home + "/quorvane/programs");
    setenv("XDG_CACHE_HOME", "relative", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(ProgramCacheFolder(), "/home/player/.cache/quorvane/programs");
}

// Whatever happened to the file, it reads back as it was written or as
// nothing; the caller then compiles and writes it again.
TEST_F(ProgramCache, ReadsBackWhatItWroteAndNothingFromADamagedFile) {
    const std::string key = "driver\nvertex VShader -1\nsource";
    const CachedProgram written{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                {{"POSITION0", 0, false}, {"CINDEX0", 6, true}}};
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool readable;
    };
    const Case cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, true},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, false},
        {"cut after its name", [](std::vector<uint8_t>& b) { b.resize(8); }, false},
        {"cut in half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, false},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, false},
        {"one byte long", [](std::vector<uint8_t>& b) { b.push_back(0); }, false},
        {"a byte of the binary changed", [](std::vector<uint8_t>& b) { b[b.size() - 12] ^= 1; },
         false},
        // Consistent, but the binary's length, its last field, says more
        // than the file holds.
        {"a length beyond the file",
         [](std::vector<uint8_t>& b) {
             const uint32_t huge = 0xFFFFFFF0u;
             std::memcpy(b.data() + b.size() - 8 - 10 - 4, &huge, 4);
             Reseal(b);
         },
         false},
        // Consistent, with an input whose integer flag is neither.
        {"a flag out of range",
         [](std::vector<uint8_t>& b) {
             b[b.size() - 8 - 10 - 4 - 1] = 7;
             Reseal(b);
         },
         false},
    };
    for (const Case& c : cases) {
        WriteCachedProgram(key, written);
        const std::string path = CachedProgramPath(key);
        std::vector<uint8_t> bytes = ReadBytes(path);
        ASSERT_FALSE(bytes.empty()) << c.what;
        c.damage(bytes);
        WriteBytes(path, bytes);
        const std::optional<CachedProgram> read = ReadCachedProgram(key);
        ASSERT_EQ(read.has_value(), c.readable) << c.what;
        if (!read)
            continue;
        EXPECT_EQ(read->binary, written.binary) << c.what;
        ASSERT_EQ(read->inputs.size(), written.inputs.size()) << c.what;
        for (size_t i = 0; i < written.inputs.size(); ++i) {
            EXPECT_EQ(read->inputs[i].semantic, written.inputs[i].semantic) << c.what;
            EXPECT_EQ(read->inputs[i].location, written.inputs[i].location) << c.what;
            EXPECT_EQ(read->inputs[i].integer, written.inputs[i].integer) << c.what;
        }
    }
}

// Two keys whose files share a name (the name is a hash) never hand each
// other's program over: the file names the whole key it was made for.
TEST_F(ProgramCache, AFileMadeForAnotherKeyReadsAsNothing) {
    WriteCachedProgram("one", {{1, 2, 3}, {}});
    fs::rename(CachedProgramPath("one"), CachedProgramPath("two"));
    EXPECT_FALSE(ReadCachedProgram("two").has_value());
    EXPECT_FALSE(ReadCachedProgram("one").has_value());
}

TEST_F(ProgramCache, AFolderThatCannotBeMadeKeepsNothingAndFailsNothing) {
    std::ofstream(home + "/quorvane") << "a file where the folder would go";
    WriteCachedProgram("key", {{1, 2, 3}, {}});
    EXPECT_FALSE(ReadCachedProgram("key").has_value());
}

} // namespace
} // namespace Trel::platform
