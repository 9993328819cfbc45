#pragma once

#include "data_folder.h"
#include "game_fixture.h"
#include "recording_console.h"

#include <string>

namespace Trel::testing {

// A game between runs over a temporary data folder, reading one folder the
// way the start-up pass does.
struct ContentHarness {
    ContentHarness() : game(*t.game) {
        game.exeFolder = data.exeFolder.string();
        game.dataFolder = "/Data/";
    }
    // The console's text while the folder loads.
    std::string Load(const std::string& folder, const ContentLoader& loader,
                     const std::string& kind = "") {
        ConsoleCapture capture;
        game.LoadContentFolder(nullptr, folder, loader, kind);
        return capture.console.text;
    }
    std::string LoadImages() { return Load("Images", game.startUpLoaders.images); }
    std::string LoadAnimations() {
        return Load("Animations", game.startUpLoaders.animations, "anim");
    }

    TempDataFolder data;
    TestGame t;
    Game& game;
};

} // namespace Trel::testing
