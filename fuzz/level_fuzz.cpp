// A level file, built into spaces and entities as a level change builds it,
// then run for a few frames.
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    world.Put("Levels", "Fuzz.level.json", data, size);
    world.game.LoadLevel("Fuzz");
    world.RunFrames();
    world.Reset();
    return 0;
}
