#pragma once

#include <functional>
#include <string>

namespace Trel {

// Reads one content file: its content name, its full path and the pointer the
// walk's caller passed in. A loader that needs state carries it itself.
using ContentLoader =
    std::function<void(const std::string& name, const std::string& path, void* data)>;

// The readers of the start-up content pass, one per folder it walks. A reader
// left empty means nothing reads that kind of file yet: the folder is still
// walked, its files named and the loading text advanced, but no file is read.
struct StartUpLoaders {
    ContentLoader textures;
    ContentLoader materials;
    ContentLoader images;
    ContentLoader animations;
};

} // namespace Trel
