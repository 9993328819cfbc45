// The JSON reader every content file goes through.
#include "content/json_file.h"
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    Json::Value root;
    Trel::ReadJsonFile(world.Put("Json", "input.json", data, size), root);
    return 0;
}
