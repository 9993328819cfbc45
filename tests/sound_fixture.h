#pragma once

#include "audio/sound_manager.h"
#include "core/game.h"
#include "data_folder.h"
#include "platform/audio_output.h"
#include "platform/sound_system.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Trel::testing {

// Writes a sine tone (WAV, FLAC or Ogg, by the file's extension).
inline void WriteTone(const std::filesystem::path& path, double seconds, double hertz = 440.0,
                      int sampleRate = 22050, int channels = 1) {
    const std::string extension = path.extension().string();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = extension == ".flac"  ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                  : extension == ".ogg" ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                                        : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::filesystem::create_directories(path.parent_path());
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    const auto frames = static_cast<sf_count_t>(seconds * sampleRate);
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        const float value = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hertz * i / sampleRate));
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i * channels + c)] = value;
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

// A "SoundBanks" folder with "Master Bank.bank" and "Master Bank.strings.bank".
// Every event's path is "event:/" + its name; sounds are 440 Hz tones.
struct SoundBankFolder {
    struct Event {
        Event(std::string name, std::string file, double seconds = 0.05, bool loop = false,
              std::string parameters = "")
            : name(std::move(name)), file(std::move(file)), seconds(seconds), loop(loop),
              parameters(std::move(parameters)) {}
        std::string name;
        std::string file;
        double seconds = 0.05;
        bool loop = false;
        // JSON text of the event's "parameters" list, or empty.
        std::string parameters;
    };

    SoundBankFolder(std::initializer_list<Event> events) {
        std::string bank = "{\"events\": [";
        std::string strings = "{\"strings\": {";
        int index = 0;
        for (const Event& event : events) {
            const std::filesystem::path audio = Folder() / event.file;
            if (!std::filesystem::exists(audio))
                WriteTone(audio, event.seconds);
            char id[64];
            std::snprintf(id, sizeof id, "{00000000-0000-0000-0000-%012d}", ++index);
            bank += std::string(index > 1 ? "," : "") + "{\"id\": \"" + id + "\", \"file\": \"" +
                    event.file + "\", \"loop\": " + (event.loop ? "true" : "false") +
                    (event.parameters.empty() ? "" : ", \"parameters\": " + event.parameters) + "}";
            strings +=
                std::string(index > 1 ? "," : "") + "\"event:/" + event.name + "\": \"" + id + "\"";
        }
        data.AddFile("SoundBanks/Master Bank.bank", bank + "]}");
        data.AddFile("SoundBanks/Master Bank.strings.bank", strings + "}}");
    }

    // Makes this the game's data folder and gives the game a sound manager on
    // the default output with both banks loaded; false when it cannot start.
    bool LoadInto(Game& game) const {
        game.exeFolder = data.exeFolder.string();
        game.dataFolder = "/Data/";
        game.sound = std::make_unique<SoundManager>();
        if (!game.sound->Initialize())
            return false;
        game.sound->LoadBank("Master Bank.bank");
        game.sound->LoadBank("Master Bank.strings.bank");
        return true;
    }

    std::filesystem::path Folder() const { return data.exeFolder / "Data" / "SoundBanks"; }
    std::string BankPath(const std::string& name) const { return (Folder() / name).string(); }

    TempDataFolder data;
};

// Updates the system until the condition holds, for at most the given real
// time (the device plays in real time); false when it never did. The
// device's thread mixes late on a loaded machine: unless told, the time only
// guards against a condition that never comes.
inline bool UpdateUntil(platform::SoundSystem& system, const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        system.Update();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// An output that plays nothing and tells the test what it was asked.
class RecordingOutput final : public platform::AudioOutput {
  public:
    struct Voice {
        platform::AudioSource source;
        platform::VoiceSettings settings;
        bool stopped = false;
        bool finished = false;
    };
    struct Record {
        std::vector<Voice> voices; // voice n is voices[n - 1]
        bool allPaused = false;
        int updates = 0;
        bool closed = false; // the system let go of its output
        // Voices that may play at once; Play gives none beyond.
        size_t voiceLimit = SIZE_MAX;
    };

    explicit RecordingOutput(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    ~RecordingOutput() override { record_->closed = true; }

    AudioOutput::Voice Play(const platform::AudioSource& source,
                            const platform::VoiceSettings& settings) override {
        const auto playing = std::count_if(record_->voices.begin(), record_->voices.end(),
                                           [](const Voice& voice) { return !voice.stopped; });
        if (static_cast<size_t>(playing) >= record_->voiceLimit)
            return 0;
        record_->voices.push_back({source, settings});
        return static_cast<AudioOutput::Voice>(record_->voices.size());
    }
    void Change(AudioOutput::Voice voice, const platform::VoiceSettings& settings) override {
        record_->voices[voice - 1].settings = settings;
    }
    void Stop(AudioOutput::Voice voice) override { record_->voices[voice - 1].stopped = true; }
    bool Finished(AudioOutput::Voice voice) override { return record_->voices[voice - 1].finished; }
    void SetAllPaused(bool paused) override { record_->allPaused = paused; }
    void Update() override { ++record_->updates; }

  private:
    std::shared_ptr<Record> record_;
};

// A sound manager whose system mixes into a recording output.
inline std::unique_ptr<SoundManager>
RecordedSound(const std::shared_ptr<RecordingOutput::Record>& record) {
    auto sound = std::make_unique<SoundManager>([record] {
        return std::make_unique<platform::SoundSystem>(std::make_unique<RecordingOutput>(record));
    });
    sound->Initialize();
    return sound;
}

} // namespace Trel::testing
