// An image file in "Textures", decoded and handed to the GPU as the texture
// workers do it, then released.
#include "fuzz_world.h"
#include "graphics/graphics_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    Trel::GraphicsDevice& device = *world.game.graphics->device;
    Trel::GraphicsHandle texture;
    if (device.LoadTexture(texture, world.Put("Textures", "fuzz.png", data, size)))
        device.Release(texture);
    return 0;
}
