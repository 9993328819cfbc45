#include "audio/sound_emitter.h"
#include "audio/sound_manager.h"
#include "child_process.h"
#include "core/entity.h"
#include "core/space.h"
#include "game_fixture.h"
#include "recording_console.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace Trel {
namespace {

using namespace std::chrono_literals;

constexpr const char* roleVariable = "TREL_SOUND_RENDER_EFFECTS";

// Inside the child: an emitter plays the 0.3 s tone "event:/Tone" as a sound
// effect, with the switch as the parent set it, onto the device OpenAL Soft
// was configured with: until the device has mixed it to its end, which a
// loaded machine delays, or, switched off, for 0.6 s of real time.
void RenderTone(bool soundEffects) {
    testing::SoundBankFolder folder{{"Tone", "tone.wav", 0.3}};
    testing::TestGame t;
    ASSERT_TRUE(folder.LoadInto(*t.game));
    SoundEmitter::RegisterType();
    SoundEmitter::playSoundEffects = soundEffects;
    Entity& entity = *t.game->CreateSpace("main").CreateEntity("Speaker").Get();
    Component& emitter = *entity.AddComponent("SoundEmitter").Get();
    emitter.SetString("soundCue", "event:/Tone");
    emitter.SetBool("startPlaying", true);
    entity.InitializeComponents();
    const auto start = std::chrono::steady_clock::now();
    const auto mixed = [&] {
        const SoundEmitter& tone = static_cast<SoundEmitter&>(emitter);
        return tone.handle && t.game->sound->studioSystem->GetPlaybackState(
                                  tone.handle->instance) == platform::PlaybackState::Stopped;
    };
    bool played = false;
    while (std::chrono::steady_clock::now() < start + (soundEffects ? 60s : 600ms)) {
        SoundEmitter::UpdateAll(0.016f);
        t.game->sound->Update();
        if (soundEffects && played && mixed())
            break;
        played = played || (soundEffects && !mixed());
        std::this_thread::sleep_for(5ms);
    }
    SoundEmitter::ClearAll();
    t.game->sound->Release();
}

struct Rendered {
    double peak = 0.0;
    double loudSeconds = 0.0;
    double crossingsPerSecond = 0.0;
};

// What the wave file holds, from its first channel: the peak, and between
// the first and the last sample above a tenth of the peak the duration and
// the rate of sign changes (twice the frequency of a tone).
Rendered Analyse(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        ADD_FAILURE() << "no wave file at " << path;
        return {};
    }
    std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<float> first;
    for (size_t i = 0; i < frames.size(); i += static_cast<size_t>(info.channels))
        first.push_back(frames[i]);
    Rendered rendered;
    for (float sample : first)
        rendered.peak = std::max(rendered.peak, static_cast<double>(std::fabs(sample)));
    if (rendered.peak < 1e-3)
        return rendered;
    size_t begin = first.size();
    size_t last = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        if (std::fabs(first[i]) > rendered.peak / 10) {
            begin = std::min(begin, i);
            last = i;
        }
    }
    int crossings = 0;
    for (size_t i = begin + 1; i <= last; ++i)
        crossings += (first[i - 1] < 0.0f) != (first[i] < 0.0f);
    rendered.loudSeconds = static_cast<double>(last - begin) / info.samplerate;
    rendered.crossingsPerSecond = crossings / rendered.loudSeconds;
    return rendered;
}

// OpenAL Soft reads its settings once per process, so each test below runs
// its device in a process of its own: this test program again, running only
// the test, with the settings added to its environment.
std::optional<testing::ProgramResult> RunAlone(const char* test,
                                               const std::vector<std::string>& settings,
                                               const std::filesystem::path& scratch) {
    // Generous: the sanitized build starts slowly on a loaded machine.
    return testing::RunProgram({"/proc/self/exe", std::string("--gtest_filter=") + test},
                               testing::EnvironmentWith(settings), scratch, 180s);
}

TEST(SoundRender, A440HzToneReallyPlaysAndNothingWithSoundEffectsOff) {
    if (const char* role = std::getenv(roleVariable)) {
        RenderTone(std::string(role) == "on");
        return;
    }
    testing::TempDataFolder scratch;
    const std::filesystem::path config = scratch.exeFolder / "alsoft.conf";
    for (const char* effects : {"on", "off"}) {
        SCOPED_TRACE(effects);
        const std::filesystem::path wave = scratch.exeFolder / (std::string(effects) + ".wav");
        std::ofstream(config) << "[wave]\nfile = " << wave.string() << "\n";
        const std::optional<testing::ProgramResult> ran =
            RunAlone("SoundRender.A440HzToneReallyPlaysAndNothingWithSoundEffectsOff",
                     {std::string(roleVariable) + "=" + effects, "ALSOFT_DRIVERS=wave",
                      "ALSOFT_CONF=" + config.string()},
                     scratch.exeFolder);
        ASSERT_TRUE(ran);
        ASSERT_EQ(ran->exitCode, 0) << ran->output;
        const Rendered rendered = Analyse(wave);
        if (std::string(effects) == "off") {
            EXPECT_LT(rendered.peak, 1e-3);
            continue;
        }
        EXPECT_GT(rendered.peak, 0.1);
        EXPECT_NEAR(rendered.loudSeconds, 0.3, 0.05);
        EXPECT_NEAR(rendered.crossingsPerSecond, 880.0, 880.0 * 0.03);
    }
}

TEST(SoundRender, WithoutADeviceTheGameRunsSilentAfterOneLine) {
    if (std::getenv("TREL_SOUND_NO_DEVICE")) {
        testing::SoundBankFolder folder{{"Tone", "tone.wav", 0.05}};
        testing::TestGame t;
        t.game->exeFolder = folder.data.exeFolder.string();
        t.game->dataFolder = "/Data/";
        SoundManager sound;
        ASSERT_TRUE(sound.Initialize());
        sound.LoadBank("Master Bank.bank");
        sound.LoadBank("Master Bank.strings.bank");
        const platform::InstanceId tone =
            sound.CreateEventInstance("event:/Tone", "Speaker")->instance;
        platform::SoundSystem& layer = *sound.studioSystem;
        layer.Start(tone);
        layer.Update();
        EXPECT_EQ(layer.GetPlaybackState(tone), platform::PlaybackState::Playing);
        // Silent, a sound still lasts as long as it would be heard.
        EXPECT_TRUE(testing::UpdateUntil(layer, [&] {
            return layer.GetPlaybackState(tone) == platform::PlaybackState::Stopped;
        }));
        sound.Release();
        return;
    }
    testing::TempDataFolder scratch;
    const std::optional<testing::ProgramResult> ran =
        RunAlone("SoundRender.WithoutADeviceTheGameRunsSilentAfterOneLine",
                 {"TREL_SOUND_NO_DEVICE=1", "ALSOFT_DRIVERS=none-such"}, scratch.exeFolder);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->exitCode, 0) << ran->output;
    EXPECT_EQ(testing::Count(ran->output, "NO AUDIO DEVICE: THE GAME RUNS SILENT\n"), 1)
        << ran->output;
}

} // namespace
} // namespace Trel
