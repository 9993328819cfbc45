/*
 * Plays nothing, but gives each voice the end time its length implies, so Finished reports it done
 * once that time has passed, as a device would. Looping voices finish only when stopped or no
 * longer looping. Pausing does nothing, so paused time still counts toward the end.
 */
#include "platform/audio_output.h"

#include <chrono>
#include <unordered_map>

namespace Trel::platform {

namespace {

class SilentOutput final : public AudioOutput {
  public:
    Voice Play(const AudioSource& source, const VoiceSettings& settings) override {
        // 88200 frames at 44100 Hz last 2 seconds; a sample rate of 0 makes the voice end at once.
        const double seconds =
            source.format.sampleRate > 0
                ? static_cast<double>(source.format.frames) / source.format.sampleRate
                : 0.0;
        const Voice voice = next_++;
        voices_[voice] = {Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds)),
                          settings.loop};
        return voice;
    }

    void Change(Voice voice, const VoiceSettings& settings) override {
        const auto found = voices_.find(voice);
        // Only looping changes; the end time stays the one set at Play.
        if (found != voices_.end())
            found->second.loop = settings.loop;
    }

    void Stop(Voice voice) override { voices_.erase(voice); }

    bool Finished(Voice voice) override {
        const auto found = voices_.find(voice);
        // An unknown or stopped voice reads as finished.
        return found == voices_.end() || (!found->second.loop && Clock::now() >= found->second.end);
    }

    void SetAllPaused(bool) override {}
    void Update() override {}

  private:
    using Clock = std::chrono::steady_clock;
    struct Playing {
        Clock::time_point end;
        bool loop = false;
    };
    std::unordered_map<Voice, Playing> voices_;
    Voice next_ = 1;
};

} // namespace

std::unique_ptr<AudioOutput> CreateSilentOutput() {
    return std::make_unique<SilentOutput>();
}

} // namespace Trel::platform
