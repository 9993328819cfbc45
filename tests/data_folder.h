#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Trel::testing {

// An executable folder in a fresh temporary directory holding a data folder
// "Data"; removed with everything in it at the end of the test.
class TempDataFolder {
  public:
    TempDataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trel-content-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary directory");
        exeFolder = pattern;
        std::filesystem::create_directories(exeFolder / "Data");
    }
    ~TempDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(exeFolder, ignored);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    // relative is below "Data", such as "Textures/hero.png".
    std::filesystem::path AddFile(const std::string& relative, const std::string& text = "") {
        const std::filesystem::path path = exeFolder / "Data" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void AddFolder(const std::string& relative) {
        std::filesystem::create_directories(exeFolder / "Data" / relative);
    }

    std::filesystem::path exeFolder;
};

} // namespace Trel::testing
