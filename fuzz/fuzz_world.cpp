#include "fuzz_world.h"

#include "core/game_resources.h"
#include "core/native_types.h"
#include "core/space.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_buffer.h"
#include "platform/null/null_window.h"
#include "script/script_engine.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace Trel::fuzzing {

namespace fs = std::filesystem;

namespace {

// What the world is built from: a one-pixel image (an uncompressed TGA,
// opaque red) and a one-sprite archetype.
constexpr uint8_t redPixel[] = {0, 0, 2, 0, 0, 0,  0,    0, 0, 0,   0,
                                0, 1, 0, 1, 0, 32, 0x28, 0, 0, 255, 255};
constexpr const char* blockArchetype =
    R"({"name": "Block", "components": [{"name": "Sprite", "properties": {"image": "red"}}]})";

fs::path MakeRoot() {
    std::string pattern = (fs::temp_directory_path() / "trel-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary directory");
    return pattern;
}

GameConfig FuzzConfig(const fs::path& root) {
    GameConfig config;
    config.fullscreen = false;
    config.exeFolder = root.string();
    return config;
}

} // namespace

FuzzWorld& FuzzWorld::Get() {
    // Never destroyed, as the game's own world never is: what the script
    // world and the device hold is let go of by the process's end.
    static FuzzWorld& world = *new FuzzWorld;
    return world;
}

FuzzWorld::FuzzWorld() : root_(MakeRoot()), game(FuzzConfig(root_)) {
    static const fs::path removedAtExit = root_;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(removedAtExit, ignored);
    });
    std::cout.rdbuf(nullptr);
    game.exeFolder = root_.string();
    game.dataFolder = "/Data/";
    RegisterNativeTypes();

    auto native = std::make_unique<platform::NullWindow>(64, 36);
    window_ = std::make_unique<Window>(std::move(native));
    game.graphics = std::make_unique<GraphicsManager>();
    game.graphics->device = std::make_unique<GraphicsDevice>();
    if (!game.graphics->device->Initialize(*window_))
        throw std::runtime_error("no device");
    const std::string texture = Put("Textures", "red.tga", redPixel, sizeof redPixel);
    game.graphics->device->LoadTexture(red_, texture);

    SetUpScriptEngineProcess();
    game.isolate = NewRunIsolate();
    game.MakeScriptContext();
    game.BindScriptTemplates();
    Put("Archetypes", "Block.archetype.json", reinterpret_cast<const uint8_t*>(blockArchetype),
        std::char_traits<char>::length(blockArchetype));
    game.LoadArchetype("Block", (root_ / "Data/Archetypes/Block.archetype.json").string(), nullptr);
    block_ = game.archetypes.at("Block");
    Reset();
}

std::string FuzzWorld::Put(const std::string& folder, const std::string& file, const uint8_t* data,
                           size_t size) {
    const fs::path where = root_ / "Data" / folder;
    fs::remove_all(where);
    fs::create_directories(where);
    const fs::path path = where / file;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

void FuzzWorld::Add(const std::string& folder, const std::string& file, const std::string& bytes) {
    const fs::path name(file);
    if (file.empty() || name != name.filename() || file == "." || file == "..")
        return;
    std::ofstream(root_ / "Data" / folder / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void FuzzWorld::RunFrames() {
    // Each frame longer than a fixed step, so that every one runs one.
    for (int frame = 0; frame < 4; ++frame) {
        game.WriteBuffer().Reset(0);
        game.Update(0.02f);
    }
}

void FuzzWorld::Reset() {
    for (Space& space : game.spaces) {
        if (!space.destroyed)
            game.QueueSpaceForDestruction(space);
    }
    game.DestroyPendingSpaces();
    game.linkIds.clear();
    game.entitiesById.clear();
    nextEntityId = 0;
    game.archetypes.clear();
    game.archetypes.emplace("Block", block_);
    game.resources->images.clear();
    game.resources->materials.clear();
    game.resources->textures.clear();
    game.resources->textures.emplace("red", red_);
    game.resources->animations.clear();
}

} // namespace Trel::fuzzing

// The world is made before the first input, so that what it keeps is not
// taken for a leak of that input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Trel::fuzzing::FuzzWorld::Get();
    return 0;
}
