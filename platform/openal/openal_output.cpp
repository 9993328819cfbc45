/*
 * Plays sounds through OpenAL: decoded sounds share one buffer per DecodedSound, and other sources
 * stream from their file through a ring of streamPieces buffers that Update refills. Each entry
 * point makes the context current first, since AL calls act on the current context. Voices are
 * numbered from 1, and 0 comes back when a source or stream cannot be had. Device pause and resume
 * need the ALC_SOFT_pause_device extension.
 */
#include "platform/affinity.h"
#include "platform/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace Trel::platform {

namespace {

// A streamed voice keeps this many pieces of its file queued, each a
// quarter of a second, refilled at every frame. A piece never reaches past
// the end of the file, so a looping voice told to stop looping ends its pass.
constexpr int streamPieces = 4;

// Samples are 16-bit; any channel count but 2 plays as mono.
ALenum FormatOf(const AudioFormat& format) {
    return format.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

class OpenAlOutput final : public AudioOutput {
  public:
    // Without the extension both pointers stay null and SetAllPaused does nothing.
    OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
            pauseDevice_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
                alcGetProcAddress(device_, "alcDevicePauseSOFT"));
            resumeDevice_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(
                alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        }
    }

    // Voices go first, since a buffer still attached to a source cannot be deleted; the context is
    // released before it is destroyed.
    ~OpenAlOutput() override {
        Use();
        for (auto& [id, voice] : voices_)
            Free(voice);
        for (auto& [sound, buffer] : buffers_)
            alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    Voice Play(const AudioSource& source, const VoiceSettings& settings) override {
        Use();
        VoiceState voice;
        // A failed source returns 0, which Finished answers as finished because ids start at 1.
        alGenSources(1, &voice.source);
        if (alGetError() != AL_NO_ERROR)
            return 0;
        // Relative and at the origin: the sound plays centred on the listener.
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        if (source.decoded) {
            alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(BufferFor(*source.decoded)));
        } else {
            voice.stream = std::make_unique<AudioStream>(source.path);
            voice.streamed = true;
            if (!voice.stream->Open()) {
                alDeleteSources(1, &voice.source);
                return 0;
            }
            // A file shorter than four quarter seconds fills fewer pieces; Fill has then marked
            // the voice ended and the rest stay unqueued.
            alGenBuffers(streamPieces, voice.pieces.data());
            for (ALuint piece : voice.pieces) {
                if (!Fill(voice, piece, settings.loop))
                    break;
                alSourceQueueBuffers(voice.source, 1, &piece);
            }
        }
        // Playing and then pausing leaves a voice started paused in AL_PAUSED, which Change
        // resumes; a never-played source would stay in AL_INITIAL.
        Apply(voice, settings);
        alSourcePlay(voice.source);
        if (settings.paused)
            alSourcePause(voice.source);
        const Voice id = next_++;
        voices_.emplace(id, std::move(voice));
        return id;
    }

    void Change(Voice id, const VoiceSettings& settings) override {
        Use();
        const auto found = voices_.find(id);
        if (found == voices_.end())
            return;
        VoiceState& voice = found->second;
        Apply(voice, settings);
        // Only switches between playing and paused, so a stopped voice is not restarted by a
        // settings change.
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (settings.paused && state == AL_PLAYING)
            alSourcePause(voice.source);
        else if (!settings.paused && state == AL_PAUSED)
            alSourcePlay(voice.source);
    }

    void Stop(Voice id) override {
        Use();
        const auto found = voices_.find(id);
        if (found == voices_.end())
            return;
        Free(found->second);
        voices_.erase(found);
    }

    bool Finished(Voice id) override {
        Use();
        const auto found = voices_.find(id);
        if (found == voices_.end())
            return true;
        const VoiceState& voice = found->second;
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        // A streamed source also reads stopped when it ran dry between updates; it counts as
        // finished only once the stream gave its last piece.
        return state == AL_STOPPED && (!voice.streamed || voice.ended);
    }

    void SetAllPaused(bool paused) override {
        if (!pauseDevice_ || !resumeDevice_)
            return;
        if (paused) {
            pauseDevice_(device_);
        } else {
            // A resume starts the device's mixing thread anew, with the
            // caller's mask: the pinned main thread's one processor.
            SpawnUnpinned([this] { resumeDevice_(device_); });
        }
    }

    // Four quarter-second pieces hold one second, so streamed voices need this called more often
    // than that to play on.
    void Update() override {
        Use();
        for (auto& [id, voice] : voices_) {
            if (voice.streamed)
                Feed(voice);
        }
    }

  private:
    struct VoiceState {
        ALuint source = 0;
        bool streamed = false;
        std::unique_ptr<AudioStream> stream;
        std::array<ALuint, streamPieces> pieces{};
        bool loop = false;
        bool paused = false;
        // The stream has given its last piece.
        bool ended = false;
    };

    void Use() { alcMakeContextCurrent(context_); }

    void Apply(VoiceState& voice, const VoiceSettings& settings) {
        // Kept for Feed, which refills by loop and restarts only unpaused voices.
        voice.loop = settings.loop;
        voice.paused = settings.paused;
        // A streamed voice loops by reading its file again.
        alSourcei(voice.source, AL_LOOPING, settings.loop && !voice.streamed ? AL_TRUE : AL_FALSE);
        alSourcef(voice.source, AL_GAIN, settings.gain);
        alSourcef(voice.source, AL_PITCH, settings.pitch);
    }

    // Keyed by address: each DecodedSound object is uploaded once, and every voice playing it
    // shares the buffer until the output is destroyed.
    ALuint BufferFor(const DecodedSound& sound) {
        const auto found = buffers_.find(&sound);
        if (found != buffers_.end())
            return found->second;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, FormatOf(sound.format), sound.samples.data(),
                     static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)),
                     sound.format.sampleRate);
        buffers_.emplace(&sound, buffer);
        return buffer;
    }

    // Reads the next piece of the stream into the buffer; false at its end.
    bool Fill(VoiceState& voice, ALuint piece, bool loop) {
        const AudioFormat& format = voice.stream->Format();
        // 48000 Hz gives 12000 frames, or 24000 samples in stereo; at least one frame.
        const int64_t pieceFrames = std::max(format.sampleRate / 4, 1);
        scratch_.resize(static_cast<size_t>(pieceFrames * format.channels));
        int64_t frames = voice.stream->Read(scratch_.data(), pieceFrames);
        // At the end of the file a looping voice rewinds and reads again, so the loop's seam falls
        // inside the refill; a failed rewind ends the voice.
        if (frames == 0 && loop && voice.stream->Rewind())
            frames = voice.stream->Read(scratch_.data(), pieceFrames);
        if (frames == 0) {
            voice.ended = true;
            return false;
        }
        alBufferData(piece, FormatOf(format), scratch_.data(),
                     static_cast<ALsizei>(frames * format.channels * sizeof(int16_t)),
                     format.sampleRate);
        return true;
    }

    void Feed(VoiceState& voice) {
        ALint processed = 0;
        alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
        // Each processed piece is unqueued and refilled in place; a piece that finds the stream at
        // its end is not queued again.
        while (processed-- > 0 && !voice.ended) {
            ALuint piece = 0;
            alSourceUnqueueBuffers(voice.source, 1, &piece);
            if (Fill(voice, piece, voice.loop))
                alSourceQueueBuffers(voice.source, 1, &piece);
        }
        // A source that ran dry before the frame came round plays on.
        ALint state = 0;
        ALint queued = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
        // A paused or ended voice stays stopped, so Finished can see the end.
        if (state == AL_STOPPED && !voice.ended && queued > 0 && !voice.paused)
            alSourcePlay(voice.source);
    }

    // Detaching the buffer first lets a shared decoded buffer go free of the deleted source; the
    // stream pieces belong to this voice alone.
    void Free(VoiceState& voice) {
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        alDeleteSources(1, &voice.source);
        if (voice.streamed)
            alDeleteBuffers(streamPieces, voice.pieces.data());
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCDEVICEPAUSESOFT pauseDevice_ = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice_ = nullptr;
    std::unordered_map<Voice, VoiceState> voices_;
    std::unordered_map<const DecodedSound*, ALuint> buffers_;
    std::vector<int16_t> scratch_;
    Voice next_ = 1;
};

// Answers null, with whatever was opened released, when no device or current context can be had.
std::unique_ptr<AudioOutput> OpenDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlOutput>(device, context);
}

} // namespace

std::unique_ptr<AudioOutput> CreateOpenAlOutput() {
    // The device starts its mixing threads here, with the caller's mask:
    // from the pinned main thread, or a thread it started, they would share
    // its one processor with every frame.
    std::unique_ptr<AudioOutput> output;
    SpawnUnpinned([&] { output = OpenDevice(); });
    return output;
}

} // namespace Trel::platform
