#pragma once

#include "core/game.h"
#include "core/graphics_handle.h"
#include "graphics/window.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Trel::fuzzing {

// One game for the whole fuzzing process, as the start-up leaves it: a data
// folder of its own in a temporary directory, the run's script world, the
// native component types, a graphics device on a window without a screen,
// the texture "red" and the archetype "Block" for levels and image sheets to
// name. The console goes nowhere. Each input becomes one file of a content
// folder, read by the engine's own loaders.
class FuzzWorld {
    // Made before the game, which is given it.
    std::filesystem::path root_;

  public:
    static FuzzWorld& Get();

    // Makes the folder below the data folder hold only a file of that name
    // with the input; returns the file's path.
    std::string Put(const std::string& folder, const std::string& file, const uint8_t* data,
                    size_t size);
    // Adds a file of that name beside what Put left, unless the name is not
    // a plain file name.
    void Add(const std::string& folder, const std::string& file, const std::string& bytes);
    // A few frames of the game update, each with its fixed steps.
    void RunFrames();
    // Destroys every space and forgets what the last input loaded, so that
    // inputs do not build on each other.
    void Reset();

    Game game;

  private:
    FuzzWorld();

    std::unique_ptr<Window> window_;
    Archetype block_;
    GraphicsHandle red_;
};

} // namespace Trel::fuzzing
