/*
 * Tests loading material JSON files and image sheets into the game resources, mostly through a
 * ContentHarness that writes files into a temporary data folder and runs a loader over one folder.
 * Material tests check that each file's values are taken alone, that the first file of a name wins
 * and that materials survive a restart while images and textures are read again. Image sheet tests
 * fill the texture map by hand before loading. They then check fields, defaults, glow twins,
 * redefinition by a later sheet and what a bad value skips. Console text is matched with Count on
 * fixed substrings, so rewording a warning breaks these tests.
 */
#include "content_fixture.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/material.h"
#include "input/input.h"
#include "recording_console.h"

#include <gtest/gtest.h>

#include <string>

namespace Trel {
namespace {

using testing::ContentHarness;
using testing::Count;
using testing::TempDataFolder;
using testing::TestGame;

// A default-constructed handle: the value that a texture no file gave is filed as, for images and
// for the texture map alike.
const GraphicsHandle none;

TEST(Materials, TakeEveryValueFromTheFileAndTheFirstFileOfANameWins) {
    ContentHarness h;
    h.data.AddFile("Materials/Dense.material.json", R"({"density": 2})");
    h.data.AddFile("Materials/Rubber.material.json",
                   R"({"density": 0.5, "restitution": 0.9, "friction": 0.7})");
    // Listed after the file above, so it loses the name.
    h.data.AddFile("Materials/Rubber.material.txt", R"({"density": 9})");
    // Text that is not JSON gives no material of its name, so "Broken" is expected to be absent.
    h.data.AddFile("Materials/Broken.material.json", "{ not json");
    // Runs the materials start-up loader over every file in the Materials folder. The "material"
    // argument marks the material files.
    h.Load("Materials", h.game.startUpLoaders.materials, "material");

    const auto& materials = h.game.resources->materials;
    ASSERT_EQ(materials.count("Dense"), 1u);
    // Only the file's values: nothing of the lookup's fallback material.
    EXPECT_EQ(materials.at("Dense").density, 2.0f);
    // Dense.material.json gives only a density, so restitution and friction read 0 and are not
    // taken from any other material.
    EXPECT_EQ(materials.at("Dense").restitution, 0.0f);
    EXPECT_EQ(materials.at("Dense").friction, 0.0f);
    ASSERT_EQ(materials.count("Rubber"), 1u);
    EXPECT_EQ(materials.at("Rubber").density, 0.5f);
    EXPECT_EQ(materials.at("Rubber").restitution, 0.9f);
    EXPECT_EQ(materials.at("Rubber").friction, 0.7f);
    EXPECT_EQ(materials.count("Broken"), 0u);
}

// Runs the real game loop of a non-release TestGame, so the restart goes through the same path as
// in play.
TEST(Materials, SurviveARestartWhileTexturesAndImagesAreLoadedAgain) {
    TempDataFolder data;
    data.AddFile("Materials/Stone.material.json", R"({"density": 3})");
    data.AddFile("Images/sheet.json",
                 R"({"images": [{"name": "rock", "texture": "rocks", "pixelsPerUnit": 16}]})");
    TestGame t(/*release=*/false, data.exeFolder.string());
    // Input::systemActions is shared global state, so it is saved here and restored after the run
    // for the tests that follow.
    auto saved = Input::systemActions;
    int frame = 0;
    // The restart action reports true only while frame is 1, so exactly one restart happens, after
    // the first frame.
    Input::systemActions["restart"] = [&] { return frame == 1; };
    float densityAfterRestart = 0.0f;
    float rockWidthAfterRestart = -1.0f;
    // afterFrame is called with the count of frames run so far. Frame 1 changes state before the
    // restart, and frame 3 reads it back and quits.
    t.graphics->afterFrame = [&](int frames) {
        frame = frames;
        if (frames == 1) {
            // Changed on disk between the runs: the restart keeps the first.
            data.AddFile("Materials/Stone.material.json", R"({"density": 5})");
            data.AddFile("Materials/Sand.material.json", R"({"density": 1.5})");
            // The width is changed only in memory. sheet.json gives no dimensions, so a width of 0
            // after the restart proves the sheet was read again.
            t.game->resources->images["rock"].width = 99.0f;
        } else if (frames == 3) { // the restart's first frame
            densityAfterRestart = t.game->resources->materials.at("Stone").density;
            rockWidthAfterRestart = t.game->resources->images.at("rock").width;
            t.game->Quit();
        }
    };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.game->Run(), RunResult::Finished);
    ::testing::internal::GetCapturedStdout();
    Input::systemActions = saved;
    EXPECT_EQ(densityAfterRestart, 3.0f);
    // Sand.material.json only appeared between the runs, yet it is loaded. The restart therefore
    // reads new material files while keeping Stone's first density of 3.
    EXPECT_EQ(t.game->resources->materials.count("Sand"), 1u);
    EXPECT_EQ(rockWidthAfterRestart, 0.0f) << "images are read again";
    // The last shutdown empties the image and texture maps, never materials.
    EXPECT_TRUE(t.game->resources->images.empty());
    EXPECT_TRUE(t.game->resources->textures.empty());
    // Two materials remain: Stone and Sand.
    EXPECT_EQ(t.game->resources->materials.size(), 2u);
}

TEST(ImageSheets, ReadEveryFieldAndDefaultWhatIsMissing) {
    ContentHarness h;
    // The texture "coins" is given the handle {2, 7} by hand, so the image's handle can be
    // compared against a known value.
    h.game.resources->textures["coins"] = {2, 7};
    h.data.AddFile("Images/sheet.json", R"({"images": [
        {"name": "coin", "texture": "coins", "dimensions": {"x": 64, "y": 48},
         "pixelsPerUnit": 32, "uv": [{"x": 0.25, "y": 0.5}, {"x": 0.75, "y": 1}]},
        {"name": "bare", "texture": "coins", "pixelsPerUnit": 8},
        {"texture": "coins"},
        {"name": null, "texture": "coins"}
    ]})");
    // LoadImages returns the console text of the load, which the listing checks below match
    // against.
    const std::string out = h.LoadImages();

    const auto& images = h.game.resources->images;
    // Of the four elements, the one without "name" and the one whose name is null are both
    // skipped.
    EXPECT_EQ(images.size(), 2u) << "elements without a name are skipped";
    const Image& coin = images.at("coin");
    EXPECT_EQ(coin.name, "coin");
    EXPECT_EQ(coin.texture, (GraphicsHandle{2, 7}));
    EXPECT_EQ(coin.width, 64.0f);
    EXPECT_EQ(coin.height, 48.0f);
    EXPECT_EQ(coin.pixelsPerUnit, 32u);
    // The first uv point gives left and top, and the second gives right and bottom.
    EXPECT_EQ(coin.uvLeft, 0.25f);
    EXPECT_EQ(coin.uvTop, 0.5f);
    EXPECT_EQ(coin.uvRight, 0.75f);
    EXPECT_EQ(coin.uvBottom, 1.0f);
    const Image& bare = images.at("bare");
    // An image without "dimensions" or "uv" keeps 0 for every size and texture coordinate.
    EXPECT_EQ(bare.width, 0.0f);
    EXPECT_EQ(bare.height, 0.0f);
    EXPECT_EQ(bare.uvLeft, 0.0f);
    EXPECT_EQ(bare.uvTop, 0.0f);
    EXPECT_EQ(bare.uvRight, 0.0f);
    EXPECT_EQ(bare.uvBottom, 0.0f);
    // Each loaded image is listed once on a line indented by two blanks.
    EXPECT_EQ(Count(out, "  coin"), 1) << out;
    EXPECT_EQ(Count(out, "  bare"), 1) << out;
}

TEST(ImageSheets, AnImageWithoutPixelsPerUnitIsWarnedAbout) {
    ContentHarness h;
    h.game.resources->textures["t"] = {2, 0};
    h.data.AddFile("Images/sheet.json", R"({"images": [
        {"name": "flat", "texture": "t", "dimensions": {"x": 4, "y": 4}},
        {"name": "zero", "texture": "t", "pixelsPerUnit": 0},
        {"name": "sized", "texture": "t", "pixelsPerUnit": 16}
    ]})");
    // "flat" lacks the field, and "zero" gives it as 0. Both get the same warning, and "sized"
    // gets none.
    const std::string out = h.LoadImages();
    EXPECT_EQ(h.game.resources->images.at("flat").pixelsPerUnit, 0u);
    EXPECT_EQ(Count(out, "Image flat has no \"pixelsPerUnit\""), 1) << out;
    EXPECT_EQ(Count(out, "Image zero has no \"pixelsPerUnit\""), 1) << out;
    EXPECT_EQ(Count(out, "Image sized"), 0) << out;
}

// Sizes and texture coordinates beyond the floats read as 0, with one
// warning for the image; the largest floats are kept.
TEST(ImageSheets, SizesAndCoordinatesBeyondTheFloatsReadAsZero) {
    ContentHarness h;
    h.data.AddFile("Images/sheet.json", R"({"images": [
        {"name": "vast", "texture": "t", "dimensions": {"x": 1e39, "y": -1e39},
         "pixelsPerUnit": 8, "uv": [{"x": -1e39, "y": 0.5}, {"x": 1e300, "y": 1}]},
        {"name": "largest", "texture": "t", "dimensions": {"x": 3e38, "y": -3e38},
         "pixelsPerUnit": 4294967295, "uv": [{"x": -3e38, "y": 0}, {"x": 3e38, "y": 1}]}
    ]})");
    const std::string out = h.LoadImages();
    const auto& images = h.game.resources->images;
    struct Case {
        const char* name;
        float width, height, uvLeft, uvTop, uvRight;
        int warnings;
    };
    // For "vast", 1e39 and -1e39 exceed the float range of about 3.4e38. Its width, height, uvLeft
    // and uvRight all read 0 and uvTop keeps 0.5, with one warning for the image rather than one
    // per value. For "largest", 3e38 and -3e38 fit and are kept, and the pixelsPerUnit of
    // 4294967295 is accepted, with no warning.
    const Case cases[] = {
        {"vast", 0, 0, 0, 0.5f, 0, 1},
        {"largest", 3e38f, -3e38f, -3e38f, 0, 3e38f, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(images.count(c.name), 1u) << c.name << "\n" << out;
        const Image& image = images.at(c.name);
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        EXPECT_EQ(image.uvLeft, c.uvLeft) << c.name;
        EXPECT_EQ(image.uvTop, c.uvTop) << c.name;
        EXPECT_EQ(image.uvRight, c.uvRight) << c.name;
        // The warning must name the image, so each case counts only its own.
        EXPECT_EQ(Count(out, std::string("Image ") + c.name +
                                 " has a size or texture coordinate beyond the floats"),
                  c.warnings)
            << out;
    }
}

// "ghost" is in no texture file and not in the texture map. The image gets none, and "ghost" is
// added to the map as none.
TEST(ImageSheets, AMissingTextureIsFiledAsNone) {
    ContentHarness h;
    h.data.AddFile("Images/sheet.json",
                   R"({"images": [{"name": "spook", "texture": "ghost", "pixelsPerUnit": 8}]})");
    h.LoadImages();
    EXPECT_EQ(h.game.resources->images.at("spook").texture, none);
    ASSERT_EQ(h.game.resources->textures.count("ghost"), 1u);
    EXPECT_EQ(h.game.resources->textures.at("ghost"), none);
}

// An entry whose texture, or whose glow texture when it asks for a glow, no
// texture file gave is warned about with the sheet, the image and the name
// it asked for: every such entry, not only the first to name it. A file
// that was there but could not be read was reported by the device instead.
TEST(ImageSheets, ATextureNoFileGaveIsWarnedAboutWithTheSheetAndTheImage) {
    ContentHarness h;
    auto& resources = *h.game.resources;
    // "damaged" is filed as none but has an entry in textureFiles. That marks a file that was
    // there but could not be read, so the image sheet loader adds no warning of its own.
    resources.textures["coins"] = {2, 0};
    resources.textures["coins_glow"] = {2, 1};
    resources.textures["damaged"] = none;
    resources.textureFiles["damaged"] = "damaged.png";
    h.data.AddFile("Images/sheet.json", R"({"images": [
        {"name": "typo", "texture": "cions", "pixelsPerUnit": 8},
        {"name": "again", "texture": "cions", "pixelsPerUnit": 8},
        {"name": "coin", "texture": "coins", "hasGlow": true, "pixelsPerUnit": 8},
        {"name": "broken", "texture": "damaged", "pixelsPerUnit": 8},
        {"name": "dim", "texture": "coins_glow", "hasGlow": true, "pixelsPerUnit": 8},
        {"name": "dark", "texture": "cions", "hasGlow": true, "pixelsPerUnit": 8}
    ]})");
    // The console's text with every run of blanks and line ends as one
    // blank: an entry's title and its wrapped message then read as one line.
    std::string out;
    for (const char c : testing::Plain(h.LoadImages())) {
        const bool blank = c == ' ' || c == '\n';
        // A blank is appended only after a non-blank, so runs collapse to one blank and blanks at
        // the start are dropped.
        if (!blank || (!out.empty() && out.back() != ' '))
            out += blank ? ' ' : c;
    }
    // Every warning of this kind shares this middle part: the missing name, then this text, then
    // what the image does without it.
    const std::string nowhere = ", which no file in Textures gives; ";
    const struct {
        const char* image;
        std::string message; // empty: no warning
    } cases[] = {
        {"typo", "the texture \"cions\"" + nowhere + "the image draws nothing."},
        {"again", "the texture \"cions\"" + nowhere + "the image draws nothing."},
        {"coin", ""},
        {"broken", ""},
        {"dim", "the texture \"coins_glow_glow\" (its glow, for \"hasGlow\")" + nowhere +
                    "its glow is drawn from the image's own texture."},
        {"dark", "the textures \"cions\" and \"cions_glow\" (its glow, for \"hasGlow\")" + nowhere +
                     "the image and its glow draw nothing."},
    };
    for (const auto& c : cases) {
        const std::string title = std::string("Image ") + c.image + " names no texture file";
        // Each title appears exactly once when a warning is expected. "again" is warned about too,
        // even though "typo" named the same missing texture first.
        EXPECT_EQ(Count(out, title), c.message.empty() ? 0 : 1) << out;
        if (!c.message.empty()) {
            // The title is followed by the sheet's path, "asks for", and the message for that
            // entry.
            EXPECT_EQ(Count(out, title + " Images/sheet.json asks for " + c.message), 1) << out;
        }
    }
}

TEST(ImageSheets, TheLaterSheetDecidesAnImageItRedefines) {
    ContentHarness h;
    h.game.resources->textures["old"] = {2, 0};
    h.game.resources->textures["new"] = {2, 1};
    // A whole-texture image is overwritten too, pivot aside.
    Image whole("_old_full", {2, 0});
    // pivotX is not a sheet field. It stays 3 after "_old_full" is redefined, while the texture
    // and pixelsPerUnit come from b.json.
    whole.pivotX = 3.0f;
    h.game.resources->images["_old_full"] = whole;
    h.data.AddFile("Images/a.json", R"({"images": [
        {"name": "coin", "texture": "old", "dimensions": {"x": 8, "y": 8}, "pixelsPerUnit": 8,
         "uv": [{"x": 0, "y": 0}, {"x": 0.5, "y": 0.5}]}]})");
    h.data.AddFile("Images/b.json", R"({"images": [
        {"name": "coin", "texture": "new", "dimensions": {"x": 16, "y": 12}, "pixelsPerUnit": 4,
         "uv": [{"x": 0.5, "y": 0.5}, {"x": 1, "y": 1}]},
        {"name": "_old_full", "texture": "new", "pixelsPerUnit": 2}]})");
    const std::string out = h.LoadImages();

    const Image& coin = h.game.resources->images.at("coin");
    EXPECT_EQ(coin.texture, (GraphicsHandle{2, 1}));
    EXPECT_EQ(coin.width, 16.0f);
    EXPECT_EQ(coin.height, 12.0f);
    EXPECT_EQ(coin.pixelsPerUnit, 4u);
    EXPECT_EQ(coin.uvLeft, 0.5f);
    EXPECT_EQ(coin.uvBottom, 1.0f);
    // "coin" is listed twice, once for each sheet that defines it.
    EXPECT_EQ(Count(out, "  coin"), 2) << out;
    const Image& redefined = h.game.resources->images.at("_old_full");
    EXPECT_EQ(redefined.texture, (GraphicsHandle{2, 1}));
    EXPECT_EQ(redefined.pixelsPerUnit, 2u);
    // b.json gives "_old_full" no dimensions, so its width is 0.
    EXPECT_EQ(redefined.width, 0.0f);
    EXPECT_EQ(redefined.pivotX, 3.0f);
}

TEST(ImageSheets, AGlowingImageGetsATwinOnTheGlowTexture) {
    ContentHarness h;
    h.game.resources->textures["bolts"] = {2, 0};
    h.game.resources->textures["bolts_glow"] = {2, 1};
    h.data.AddFile("Images/sheet.json", R"({"images": [
        {"name": "bolt", "texture": "bolts", "hasGlow": true, "dimensions": {"x": 10, "y": 20},
         "pixelsPerUnit": 5, "uv": [{"x": 0.1, "y": 0.2}, {"x": 0.3, "y": 0.4}]},
        {"name": "dim", "texture": "dims", "hasGlow": true, "pixelsPerUnit": 5},
        {"name": "plain", "texture": "bolts", "hasGlow": false, "pixelsPerUnit": 5}
    ]})");
    const std::string out = h.LoadImages();

    const auto& images = h.game.resources->images;
    EXPECT_EQ(images.at("bolt").texture, (GraphicsHandle{2, 0}));
    // The twin is stored under the image's name plus "_glow" but keeps the name "bolt" inside. Its
    // texture is the texture's name plus "_glow", and it copies the size, pixelsPerUnit and uv.
    const Image& glow = images.at("bolt_glow");
    EXPECT_EQ(glow.name, "bolt");
    EXPECT_EQ(glow.texture, (GraphicsHandle{2, 1}));
    EXPECT_EQ(glow.width, 10.0f);
    EXPECT_EQ(glow.height, 20.0f);
    EXPECT_EQ(glow.pixelsPerUnit, 5u);
    EXPECT_EQ(glow.uvLeft, 0.1f);
    EXPECT_EQ(glow.uvBottom, 0.4f);
    // A glow texture no file gave is filed as none, like any missing one.
    EXPECT_EQ(images.at("dim_glow").texture, none);
    // "dims_glow" is added to the texture map as none, just as "dims" itself would be.
    EXPECT_EQ(h.game.resources->textures.at("dims_glow"), none);
    // A "hasGlow" of false makes no twin.
    EXPECT_EQ(images.count("plain_glow"), 0u);
    // The twin is listed on a line indented by four blanks, after its image's two-blank line.
    EXPECT_EQ(Count(out, "    bolt_glow"), 1) << out;
    EXPECT_LT(out.find("  bolt"), out.find("    bolt_glow")) << out;
}

TEST(ImageSheets, AValueOfTheWrongTypeSkipsTheRestOfTheSheetWithAWarning) {
    ContentHarness h;
    h.data.AddFile("Images/sheet.json", R"({"images": [
        {"name": "first", "texture": "t", "pixelsPerUnit": 4},
        {"name": "bad", "texture": "t", "pixelsPerUnit": -4},
        {"name": "after", "texture": "t", "pixelsPerUnit": 4}
    ]})");
    // "other" has no "texture", yet it is loaded. A wrong value in one sheet does not stop the
    // other sheets.
    h.data.AddFile("Images/z.json", R"({"images": [{"name": "other", "pixelsPerUnit": 4}]})");
    // A "hasGlow" of the wrong type costs the rest of its sheet and the
    // glow, but not the image it is part of.
    h.data.AddFile("Images/glow.json", R"({"images": [
        {"name": "lit", "texture": "t", "hasGlow": "yes", "pixelsPerUnit": 6},
        {"name": "after lit", "texture": "t", "pixelsPerUnit": 4}
    ]})");
    const std::string out = h.LoadImages();
    const auto& images = h.game.resources->images;
    EXPECT_EQ(images.count("first"), 1u);
    // The negative pixelsPerUnit of "bad" costs "bad" and every later element of sheet.json, while
    // "first" is kept.
    EXPECT_EQ(images.count("after"), 0u);
    EXPECT_EQ(images.count("other"), 1u);
    EXPECT_EQ(Count(out, "Skipped Images/sheet.json"), 1) << out;
    ASSERT_EQ(images.count("lit"), 1u);
    // "lit" keeps its pixelsPerUnit of 6, read even though its "hasGlow" failed.
    EXPECT_EQ(images.at("lit").pixelsPerUnit, 6u);
    EXPECT_EQ(images.count("lit_glow"), 0u);
    EXPECT_EQ(images.count("after lit"), 0u);
    EXPECT_EQ(Count(out, "Skipped Images/glow.json"), 1) << out;
}

} // namespace
} // namespace Trel
