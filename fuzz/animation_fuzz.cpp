// An animation file, through the start-up's walk of the "Animations" folder,
// then played: every animation it gave is queued on an entity with a sprite,
// hit boxes and a sound emitter, and a few frames run.
#include "core/entity.h"
#include "core/game_resources.h"
#include "core/space.h"
#include "fuzz_world.h"
#include "graphics/animator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    Trel::Game& game = world.game;
    world.Put("Animations", "Fuzz.anim.json", data, size);
    game.LoadContentFolder(nullptr, "Animations", game.startUpLoaders.animations, "anim");
    Trel::Entity& entity = *game.CreateSpace("main").CreateEntity("Player").Get();
    for (const char* type : {"Sprite", "Animator", "HitBoxManager", "SoundEmitter"})
        entity.AddComponent(type);
    entity.InitializeComponents();
    auto* animator = static_cast<Trel::Animator*>(entity.GetComponent("Animator").Get());
    for (const auto& [name, animation] : game.resources->animations)
        animator->Queue(name);
    world.RunFrames();
    world.Reset();
    return 0;
}
