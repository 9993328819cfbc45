// An archetype file, through the start-up's walk of the "Archetypes" folder.
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    Trel::Game& game = world.game;
    world.Put("Archetypes", "Fuzz.archetype.json", data, size);
    game.LoadContentFolder(
        nullptr, "Archetypes",
        [&game](const std::string& name, const std::string& path, void* unused) {
            game.LoadArchetype(name, path, unused);
        },
        "archetype");
    world.Reset();
    return 0;
}
