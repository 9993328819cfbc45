/*
 * Checks how the game's content pass turns image files under Textures/ into device textures and
 * whole-texture images. Each test builds a TextureHarness, which wires a game to a graphics device
 * on a null window with no screen. It then writes TGA bytes into the temporary data folder, runs
 * LoadContent, and inspects the resources maps, the device's texture table and its releasedHandles
 * log. Files are filed under their name without extension, so two files that differ only in
 * extension compete for one name. The harness answers every yes/no prompt with yes while it lives
 * and restores the previous answerer when destroyed.
 */
#include "audio/sound_manager.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "data_folder.h"
#include "game_fixture.h"
#include "graphics/graphics_manager.h"
#include "graphics/window.h"
#include "platform/message_box.h"
#include "platform/null/null_window.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace Trel {
namespace {

using testing::ConsoleCapture;
using testing::Count;
using testing::TempDataFolder;
using testing::TestGame;

// An uncompressed 32-bit TGA of the given size, opaque white; the image
// reader tells formats by their content, so any file name will do.
std::string TgaImage(int width, int height) {
    // The 18-byte header starts all zero, so only the fields set below differ from an empty
    // header.
    std::string file(18, '\0');
    file[2] = 2; // uncompressed true colour
    // Width and height are 16-bit little-endian: 256 gives low byte 0 and high byte 1, and sizes
    // above 65535 do not fit.
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = 32;
    file[17] = 0x28; // top row first, eight alpha bits
    // Four 0xFF bytes per pixel; the cast to size_t widens the multiply before it can overflow
    // int.
    file.append(static_cast<size_t>(width) * height * 4, '\xFF');
    return file;
}

// A game whose start-up content pass loads textures through a device on a
// window without a screen.
struct TextureHarness {
    // Members initialise in declaration order, so t is built before game is bound to *t.game.
    TextureHarness() : game(*t.game), window(std::make_unique<platform::NullWindow>(64, 36)) {
        game.exeFolder = data.exeFolder.string();
        game.dataFolder = "/Data/";
        game.sound = std::make_unique<SoundManager>();
        game.graphics = std::make_unique<GraphicsManager>();
        game.graphics->device = std::make_unique<GraphicsDevice>();
        // Any yes/no prompt raised during the test is answered yes without blocking; the old
        // answerer is kept so the destructor can put it back.
        previousAnswerer =
            platform::SetYesNoAnswerer([](const std::string&, const std::string&) { return true; });
        game.graphics->device->Initialize(window);
    }
    ~TextureHarness() {
        game.graphics->device->ReleaseAll();
        platform::SetYesNoAnswerer(previousAnswerer);
    }
    void LoadContent() {
        ::testing::internal::CaptureStdout();
        game.LoadContent();
        ::testing::internal::GetCapturedStdout();
    }
    GraphicsDevice& Device() { return *game.graphics->device; }
    // True when the device logged the handle as released, whether by the load itself or by a later
    // release call.
    bool Released(GraphicsHandle texture) {
        const auto& released = Device().releasedHandles;
        return std::find(released.begin(), released.end(), texture) != released.end();
    }

    TempDataFolder data;
    TestGame t;
    Game& game;
    ConsoleCapture capture;
    Window window;
    platform::YesNoAnswerer previousAnswerer;
};

TEST(Textures, EachFileGivesATextureAndAWholeTextureImageOfFixedSize) {
    TextureHarness h;
    h.data.AddFile("Textures/wide.png", TgaImage(64, 16));
    h.data.AddFile("Textures/DebugSprite.png", TgaImage(2, 2));
    h.LoadContent();

    const auto& textures = h.game.resources->textures;
    // Texture names are file names without folder or extension: wide.png is filed as wide.
    ASSERT_EQ(textures.count("wide"), 1u);
    EXPECT_EQ(textures.at("wide").type, textureHandle);
    EXPECT_NE(textures.at("wide"), textures.at("DebugSprite"));
    const Image& whole = h.game.resources->images.at("_wide_full");
    EXPECT_EQ(whole.name, "_wide_full");
    EXPECT_EQ(whole.texture, textures.at("wide"));
    // Whatever the file's size.
    EXPECT_EQ(whole.width, 32.0f);
    EXPECT_EQ(whole.height, 32.0f);
    EXPECT_EQ(whole.pixelsPerUnit, 32u);
    EXPECT_EQ(whole.uvLeft, 0.0f);
    EXPECT_EQ(whole.uvTop, 0.0f);
    EXPECT_EQ(whole.uvRight, 1.0f);
    EXPECT_EQ(whole.uvBottom, 1.0f);
    EXPECT_EQ(h.game.resources->images.count("_DebugSprite_full"), 1u);
    // On failure the whole console text is printed to show which error appeared.
    EXPECT_EQ(Count(h.capture.console.text, "GRAPHICS ERROR"), 0) << h.capture.console.text;
}

TEST(Textures, TheFirstFileOfANameIsKeptAndTheOtherReleased) {
    TextureHarness h;
    h.data.AddFile("Textures/hero.bmp", TgaImage(4, 4));
    h.data.AddFile("Textures/hero.png", TgaImage(8, 8));
    h.LoadContent();

    // Both files made a texture; the map holds one of them.
    const auto& table = h.Device().textures;
    ASSERT_EQ(table.size(), 2u);
    const GraphicsHandle kept = h.game.resources->textures.at("hero");
    EXPECT_EQ(h.game.resources->images.at("_hero_full").texture, kept);
    // With exactly two textures at indexes 0 and 1, the loser is whichever index the kept handle
    // does not hold.
    const GraphicsHandle other{textureHandle, kept.index == 0 ? 1 : 0};
    EXPECT_FALSE(h.Released(kept));
    EXPECT_TRUE(h.Released(other)) << "the texture that lost its name is released";
    // The losing texture is not left waiting in unkeptTextures once loading is done.
    EXPECT_TRUE(h.game.resources->unkeptTextures.empty());
}

TEST(Textures, TheFileListedFirstKeepsTheNameWhicheverFinishesFirst) {
    // The unreadable file fails at once, before the earlier-listed one has
    // loaded: the name still goes to the earlier one.
    TextureHarness h;
    // A large image gives the broken file time to fail first.
    h.data.AddFile("Textures/hero.bmp", TgaImage(256, 256));
    h.data.AddFile("Textures/hero.png", "not an image");
    h.LoadContent();
    const GraphicsHandle kept = h.game.resources->textures.at("hero");
    // The kept handle is expected at index 0, the .bmp file's texture.
    EXPECT_EQ(kept, (GraphicsHandle{textureHandle, 0}));
    EXPECT_EQ(h.game.resources->images.at("_hero_full").texture, kept);
    EXPECT_FALSE(h.Released(kept));
}

TEST(Textures, AFileThatCannotBeReadIsFiledAsNone) {
    TextureHarness h;
    const std::string path = h.data.AddFile("Textures/broken.png", "not an image").string();
    h.LoadContent();
    // A failed file still gets its name and its _broken_full image, both holding the empty
    // GraphicsHandle{}.
    EXPECT_EQ(h.game.resources->textures.at("broken"), GraphicsHandle{});
    EXPECT_EQ(h.game.resources->images.at("_broken_full").texture, GraphicsHandle{});
    // Exactly one failure line, carrying the full path that AddFile returned.
    EXPECT_EQ(Count(h.capture.console.text, "FAILED TO LOAD TEXTURE: " + path), 1)
        << h.capture.console.text;
}

TEST(Textures, EndingTheContentReleasesEveryTexture) {
    TextureHarness h;
    h.data.AddFile("Textures/a.png", TgaImage(2, 2));
    h.data.AddFile("Textures/b.png", TgaImage(2, 2));
    h.LoadContent();
    ASSERT_EQ(h.game.resources->textures.size(), 2u);
    const GraphicsHandle a = h.game.resources->textures.at("a");
    const GraphicsHandle b = h.game.resources->textures.at("b");
    // Releasing the loaded textures must send each handle to the device and empty both the
    // textures and images maps.
    h.game.ReleaseLoadedTextures();
    EXPECT_TRUE(h.Released(a));
    EXPECT_TRUE(h.Released(b));
    EXPECT_TRUE(h.game.resources->textures.empty());
    EXPECT_TRUE(h.game.resources->images.empty());
}

} // namespace
} // namespace Trel
