#include "audio/sound_manager.h"
#include "content/content_names.h"
#include "core/console_log.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "graphics/graphics_manager.h"
#include "platform/affinity.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace Trel {

namespace {

namespace fs = std::filesystem;

unsigned char AsciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(static_cast<unsigned char>(x)) ==
                      AsciiLower(static_cast<unsigned char>(y));
           });
}

} // namespace

// The order in which files load decides every first-wins and last-wins rule,
// so it must not depend on the file system: ASCII case-insensitive, then by
// bytes for names that differ only in case.
bool ListsBefore(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = AsciiLower(static_cast<unsigned char>(a[i]));
        const unsigned char y = AsciiLower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::string ShownContentFile(const std::string& path) {
    const fs::path file(path);
    return (file.parent_path().filename() / file.filename()).generic_string();
}

namespace {

// Why a path the file system refused is missing, when it is more than just
// absent (a name too long, a folder without permission).
std::string Because(const std::error_code& error) {
    return error && error != std::errc::no_such_file_or_directory ? ": " + error.message() : "";
}

} // namespace

std::string DataFolderProblem(const std::string& dataPath) {
    std::error_code error;
    if (!fs::is_directory(dataPath, error))
        return "no data folder at " + dataPath + Because(error);
    if (!fs::is_directory(fs::path(dataPath) / "Shaders", error))
        return "the data folder " + dataPath +
               " has no Shaders folder, so nothing but text can be drawn" + Because(error);
    return {};
}

namespace {

// The plain, visible files of a folder in listing order. Sub-folders are
// never descended into. A folder that cannot be read whole lists nothing, so
// that what loads never depends on where the listing broke off.
std::vector<std::string> ListFiles(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> files;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code typeError;
        if (entries->is_regular_file(typeError))
            files.push_back(std::move(name));
    }
    if (error)
        files.clear();
    std::sort(files.begin(), files.end(), ListsBefore);
    return files;
}

// The name of a sub-folder of parent spelled like folder in another letter
// case, when folder itself is missing; empty otherwise.
std::string OtherCaseFolder(const fs::path& parent, const std::string& folder) {
    std::error_code error;
    if (fs::exists(parent / folder, error) || error)
        return {};
    fs::directory_iterator entries(parent, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        std::error_code typeError;
        if (EqualIgnoringAsciiCase(name, folder) && entries->is_directory(typeError))
            return name;
    }
    return {};
}

enum class Naming { Named, Skipped, LacksKindWord };

struct ContentName {
    Naming naming = Naming::Named;
    std::string name;
};

// name.kind.extension gives name; with no kind word the name is everything
// before the last dot.
ContentName NameContentFile(const std::string& fileName, const std::string& kind) {
    ContentName result;
    result.name = fileName.substr(0, fileName.rfind('.'));
    if (!kind.empty()) {
        const size_t at = result.name.find("." + kind);
        if (at == std::string::npos)
            return {Naming::LacksKindWord, {}};
        result.name.erase(at, kind.size() + 1);
    }
    // Windows' thumbnail cache.
    if (result.name == "Thumbs")
        return {Naming::Skipped, {}};
    std::replace(result.name.begin(), result.name.end(), '\\', '/');
    return result;
}

// One file's failure costs that file, never the rest of the content.
void WarnSkipped(const std::string& file, const std::string& reason) {
    ConsoleWarning("Skipped " + file, reason);
}

void WarnLoadFailed(const std::string& file, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        WarnSkipped(file, thrown.what());
    } catch (...) {
        WarnSkipped(file, "its loader failed");
    }
}

// Texture loaders run one thread per file, at most five at once: when five
// have started, the next file first joins them all.
class TextureWorkers {
  public:
    void Start(const std::string& file, const std::string& name, const std::string& path,
               void* data, const ContentLoader& loader) {
        if (startedInBatch_ == batchSize) {
            JoinAll();
            startedInBatch_ = 0;
        }
        auto worker = std::make_unique<Worker>();
        worker->file = file;
        Worker* running = worker.get();
        // The main thread is pinned to one processor and Linux threads
        // inherit that pin: decoding five images on one core would serialise.
        platform::SpawnUnpinned([&] {
            running->thread = std::jthread([running, name, path, data, loader] {
                try {
                    loader(name, path, data);
                } catch (...) {
                    running->error = std::current_exception();
                }
            });
        });
        workers_.push_back(std::move(worker));
        ++startedInBatch_;
    }

    // Joins every started worker in start order, then reports their failures.
    void JoinAll() {
        for (const auto& worker : workers_)
            worker->thread.join();
        for (const auto& worker : workers_) {
            if (worker->error)
                WarnLoadFailed(worker->file, worker->error);
        }
        workers_.clear();
    }

  private:
    static constexpr int batchSize = 5;

    struct Worker {
        std::string file;
        std::exception_ptr error; // written by the thread, read after its join
        std::jthread thread;      // joins on destruction should the walk be left early
    };

    std::vector<std::unique_ptr<Worker>> workers_;
    int startedInBatch_ = 0;
};

} // namespace

void Game::LoadContentFolder(void* data, const std::string& folder, const ContentLoader& loader,
                             const std::string& kind) {
    const std::string dataPath = exeFolder + dataFolder;
    const std::string folderPath = dataPath + folder;
    std::error_code listError;
    const std::vector<std::string> files = ListFiles(folderPath, listError);
    ConsoleInfo("Loading " + folder, "");
    // A missing folder is no content; one that is there but cannot be read
    // is worth a word. A data folder that cannot be reached was reported
    // once at start.
    std::error_code dataError;
    if (listError && listError != std::errc::no_such_file_or_directory &&
        fs::is_directory(dataPath, dataError))
        ConsoleWarning("Skipped folder " + folder, "It cannot be read" + Because(listError) + ".");
    // Names are case-sensitive here, unlike on the platform the data folder
    // may have been made on.
    const std::string otherCase = OtherCaseFolder(dataPath, folder);
    if (!otherCase.empty())
        ConsoleWarning("Skipped folder " + otherCase + ": content is read from " + folder, "");

    TextureWorkers workers;
    for (const std::string& file : files) {
        const std::string shownFile = folder + "/" + file;
        const ContentName named = NameContentFile(file, kind);
        if (named.naming == Naming::LacksKindWord) {
            WarnSkipped(shownFile, "Files here are named name." + kind +
                                       ".extension; this one lacks \"." + kind + "\".");
            continue;
        }
        if (named.naming == Naming::Skipped)
            continue;
        const std::string path = folderPath + "/" + file;
        if (loader && folder == "Textures") {
            workers.Start(shownFile, named.name, path, data, loader);
        } else if (loader) {
            try {
                loader(named.name, path, data);
            } catch (...) {
                WarnLoadFailed(shownFile, std::current_exception());
            }
        }
        UpdateLoadingScreen();
    }
    workers.JoinAll();
}

void Game::LoadContent() {
    LoadContentFolder(nullptr, "Textures", startUpLoaders.textures, "");
    ReleaseUnkeptTextures();
    LoadContentFolder(nullptr, "Materials", startUpLoaders.materials, "material");
    LoadContentFolder(nullptr, "Images", startUpLoaders.images, "");
    resources->textureFiles.clear();
    LoadContentFolder(nullptr, "Animations", startUpLoaders.animations, "anim");
    sound->LoadBank("Master Bank.bank");
    sound->LoadBank("Master Bank.strings.bank");
}

void Game::UpdateLoadingScreen() {
    RenderBuffer& buffer = (*renderBuffers)[0];
    if (buffer.texts.empty())
        return;
    TextDrawRequest& loading = buffer.texts.front();
    const auto byte = [](int32_t value) { return static_cast<uint32_t>(value) & 0xFFu; };
    loading.color =
        0xFF000000u | byte(loadingBlue) << 16 | byte(loadingGreen) << 8 | byte(loadingRed);
    switch (loading.text.size()) {
    case 7:
        loading.text = "Loading.";
        break;
    case 8:
        loading.text = "Loading..";
        break;
    case 9:
        loading.text = "Loading...";
        break;
    default:
        loading.text = "Loading";
        break;
    }
    graphics->Render(buffer, true);
}

} // namespace Trel
