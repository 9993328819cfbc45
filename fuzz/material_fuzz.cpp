// A material file, through the start-up's walk of the "Materials" folder.
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    world.Put("Materials", "Fuzz.material.json", data, size);
    world.game.LoadContentFolder(nullptr, "Materials", world.game.startUpLoaders.materials,
                                 "material");
    world.Reset();
    return 0;
}
