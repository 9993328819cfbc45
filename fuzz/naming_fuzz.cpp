// The naming rule of content files: the input is a file name, its first byte
// picks the folder's kind word.
#include "fuzz_world.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kinds[] = {"", "level", "archetype", "material", "lib", "anim"};
    if (size < 2 || size > 200)
        return -1;
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (file == "." || file == ".." ||
        file.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return -1;
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    world.Put("Names", file, nullptr, 0);
    std::string named;
    world.game.LoadContentFolder(
        nullptr, "Names",
        [&named](const std::string& name, const std::string&, void*) { named = name; },
        kinds[data[0] % std::size(kinds)]);
    return 0;
}
