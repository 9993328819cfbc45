/*
 * Reads audio files through libsndfile. ProbeAudioFile checks a file's header against the limits
 * the sound layer plays, and DecodeAudioFile decodes a whole file into one shared buffer.
 * AudioStream keeps a file open so it can be read in pieces from its start.
 */
#include "platform/audio_file.h"

#include <sndfile.h>

namespace Trel::platform {

namespace {

// The formats the layer plays: WAV, FLAC and Ogg containers.
bool PlayableContainer(int format) {
    const int container = format & SF_FORMAT_TYPEMASK;
    return container == SF_FORMAT_WAV || container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG;
}

// 768000 × 86400 = 66,355,200,000 frames, so maxFrames needs 64 bits.
constexpr int maxSampleRate = 768000;
// A day at the highest rate.
constexpr int64_t maxFrames = int64_t{maxSampleRate} * 86400;

} // namespace

std::optional<AudioFormat> ProbeAudioFile(const std::string& path, std::string* error) {
    SF_INFO info{};
    // The file is opened only for its header and closed at once; its values are checked after
    // closing.
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        *error = sf_strerror(nullptr);
        return std::nullopt;
    }
    sf_close(file);
    if (!PlayableContainer(info.format)) {
        *error = "not a WAV, FLAC or Ogg file";
        return std::nullopt;
    }
    if (info.channels < 1 || info.channels > 2) {
        *error = "has " + std::to_string(info.channels) + " channels; one or two are played";
        return std::nullopt;
    }
    // The rate sizes the pieces a stream reads and the length sizes what a
    // decode holds: a header may say anything.
    if (info.samplerate < 1 || info.samplerate > maxSampleRate) {
        *error = "has a rate of " + std::to_string(info.samplerate) + " Hz; up to " +
                 std::to_string(maxSampleRate) + " are played";
        return std::nullopt;
    }
    if (info.frames < 0 || info.frames > maxFrames) {
        *error = "has a length that is not a number of frames up to " + std::to_string(maxFrames);
        return std::nullopt;
    }
    return AudioFormat{info.channels, info.samplerate, info.frames};
}

// It checks none of the probe's limits. The buffer is sized by the header's frames times channels
// and then cut to what was actually read.
std::shared_ptr<const DecodedSound> DecodeAudioFile(const std::string& path) {
    AudioStream stream(path);
    if (!stream.Open())
        return nullptr;
    auto decoded = std::make_shared<DecodedSound>();
    decoded->format = stream.Format();
    decoded->samples.resize(static_cast<size_t>(decoded->format.frames * decoded->format.channels));
    const int64_t read = stream.Read(decoded->samples.data(), decoded->format.frames);
    // A header may promise more than the file holds.
    decoded->format.frames = read;
    decoded->samples.resize(static_cast<size_t>(read * decoded->format.channels));
    return decoded;
}

AudioStream::AudioStream(const std::string& path) {
    SF_INFO info{};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (file_)
        format_ = AudioFormat{info.channels, info.samplerate, info.frames};
}

AudioStream::~AudioStream() {
    if (file_)
        sf_close(file_);
}

int64_t AudioStream::Read(int16_t* out, int64_t frames) {
    int64_t done = 0;
    while (done < frames) {
        // Frames are interleaved, so frame `done` starts at sample done × channels. A short read
        // is tried again until libsndfile gives 0 or an error.
        const sf_count_t got = sf_readf_short(file_, out + done * format_.channels, frames - done);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

bool AudioStream::Rewind() {
    // sf_seek returns the new frame offset, which is 0 exactly when the stream is back at the
    // start.
    return sf_seek(file_, 0, SEEK_SET) == 0;
}

} // namespace Trel::platform
