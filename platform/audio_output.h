#pragma once

#include "platform/audio_file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Trel::platform {

// A sound as a voice plays it: the decoded samples, or (null) the file,
// streamed while it plays.
struct AudioSource {
    std::string path;
    AudioFormat format;
    std::shared_ptr<const DecodedSound> decoded;
};

// How a voice is heard right now.
struct VoiceSettings {
    bool loop = false;
    bool paused = false;
    float gain = 1.0f;
    float pitch = 1.0f;
};

// Where the sound layer's voices are mixed: a device, or nowhere. Only the
// sound system's per-frame update calls it.
class AudioOutput {
  public:
    using Voice = uint32_t; // 0 is no voice

    virtual ~AudioOutput() = default;
    // Plays the source from its start; 0 when no voice can be had.
    virtual Voice Play(const AudioSource& source, const VoiceSettings& settings) = 0;
    virtual void Change(Voice voice, const VoiceSettings& settings) = 0;
    // Stops the voice and gives it back.
    virtual void Stop(Voice voice) = 0;
    // The voice has played to its end by itself (a paused one has not).
    virtual bool Finished(Voice voice) = 0;
    // Pauses or resumes everything the output mixes.
    virtual void SetAllPaused(bool paused) = 0;
    // Keeps streamed voices fed; once per frame.
    virtual void Update() = 0;
};

// An output that mixes nothing: a voice lasts as long as its sound would
// (in real time, at its own pitch of 1) unless it loops.
std::unique_ptr<AudioOutput> CreateSilentOutput();

// The default device through OpenAL Soft; null when there is none.
std::unique_ptr<AudioOutput> CreateOpenAlOutput();

} // namespace Trel::platform
