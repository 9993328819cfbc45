#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sf_private_tag;

namespace Trel::platform {

// What an audio file holds, read from its header.
struct AudioFormat {
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;

    // Bytes of 16-bit samples the whole file decodes to.
    int64_t DecodedBytes() const { return frames * channels * 2; }
};

// A whole file decoded to interleaved 16-bit samples, shared by every voice
// that plays it.
struct DecodedSound {
    AudioFormat format;
    std::vector<int16_t> samples;
};

// The format of a WAV, FLAC or Ogg file that the sound layer can play (one or
// two channels); empty with the reason in error when it cannot.
std::optional<AudioFormat> ProbeAudioFile(const std::string& path, std::string* error);

// The whole file decoded; null when it cannot be read.
std::shared_ptr<const DecodedSound> DecodeAudioFile(const std::string& path);

// Reads a file from its start in pieces, for sounds too long to decode whole.
class AudioStream {
  public:
    // Not Open() when the file cannot be read.
    explicit AudioStream(const std::string& path);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    bool Open() const { return file_ != nullptr; }
    const AudioFormat& Format() const { return format_; }
    // Up to `frames` frames into out (interleaved); fewer at the end of the
    // file, 0 once there.
    int64_t Read(int16_t* out, int64_t frames);
    // Back to the start; false when the file cannot go back.
    bool Rewind();

  private:
    ::sf_private_tag* file_ = nullptr;
    AudioFormat format_;
};

} // namespace Trel::platform
