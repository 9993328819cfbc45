// An image sheet, through the start-up's walk of the "Images" folder.
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    world.Put("Images", "sheet.json", data, size);
    world.game.LoadContentFolder(nullptr, "Images", world.game.startUpLoaders.images, "");
    world.Reset();
    return 0;
}
