// Writes the bundled game's sounds into the folder given (the built game's
// Data/SoundBanks): the meadow's music loop (Ogg, long enough to stream), the
// coin pick-up (WAV) and the logo's splash (FLAC). Everything is synthesised,
// so the repository holds no audio files.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

bool Write(const std::string& path, int format, int sampleRate, int channels,
           const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "make_sounds: cannot write %s: %s\n", path.c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    if (format == (SF_FORMAT_OGG | SF_FORMAT_VORBIS)) {
        double quality = 0.2;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
    return true;
}

double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A soft voice: sine with a little second harmonic, quick attack, slow decay,
// silent again at the end of its length so the loop joins cleanly.
double Voice(double hertz, double t, double length) {
    if (t < 0.0 || t >= length)
        return 0.0;
    const double attack = std::min(1.0, t / 0.01);
    const double release = std::min(1.0, (length - t) / 0.03);
    const double decay = std::exp(-3.0 * t);
    const double wave = std::sin(2 * pi * hertz * t) + 0.25 * std::sin(4 * pi * hertz * t);
    return wave * attack * release * decay;
}

// Eight seconds at 120 beats a minute: a pentatonic tune in eighths over a
// bass on the beats, in stereo with the tune a little to the right.
std::vector<float> MeadowTheme(int rate) {
    const int tune[] = {3, 7, 10, 12, 10, 7, 5, 3,  7,  10, 12, 15, 12, 10, 7,  5,
                        3, 5, 7,  10, 7,  5, 3, 0,  -2, 0,  3,  5,  7,  5,  3,  -2};
    const int bass[] = {-21, -21, -14, -14, -16, -16, -21, -21,
                        -21, -21, -14, -14, -16, -16, -14, -14};
    const double seconds = 8.0;
    const double eighth = 0.25;
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto step = static_cast<size_t>(t / eighth);
        const double inStep = t - step * eighth;
        const double melody = 0.22 * Voice(Note(tune[step % 32]), inStep, eighth);
        const auto beat = static_cast<size_t>(t / (2 * eighth));
        const double inBeat = t - beat * 2 * eighth;
        const double low = 0.3 * Voice(Note(bass[beat % 16]), inBeat, 2 * eighth);
        samples[2 * i] = static_cast<float>(0.35 * melody + low);
        samples[2 * i + 1] = static_cast<float>(0.65 * melody + low);
    }
    return samples;
}

// Two rising notes, bright and short.
std::vector<float> Coin(int rate) {
    const double first = 0.07;
    const double length = 0.3;
    std::vector<float> samples(static_cast<size_t>(length * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hertz = t < first ? Note(14) : Note(19);
        const double local = t < first ? t : t - first;
        const double envelope = std::exp(-(t < first ? 10.0 : 12.0) * local) *
                                std::min(1.0, (length - t) / 0.01);
        // A square with its edges rounded by a few harmonics.
        double wave = 0.0;
        for (int k = 1; k <= 7; k += 2)
            wave += std::sin(2 * pi * hertz * k * t) / k;
        samples[i] = static_cast<float>(0.35 * envelope * wave);
    }
    return samples;
}

// A low thump under a burst of noise that darkens as it fades.
std::vector<float> Splash(int rate) {
    const double length = 0.6;
    std::vector<float> samples(static_cast<size_t>(length * rate));
    uint32_t seed = 12345;
    double smoothed = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1u << 24) * 2.0 - 1.0;
        // A one-pole low-pass whose corner falls with time.
        const double corner = 0.5 * std::exp(-5.0 * t) + 0.02;
        smoothed += corner * (noise - smoothed);
        const double thump = std::sin(2 * pi * (70.0 - 30.0 * t) * t) * std::exp(-8.0 * t);
        const double fade = std::exp(-5.0 * t) * std::min(1.0, (length - t) / 0.02);
        samples[i] = static_cast<float>(0.6 * smoothed * fade + 0.5 * thump);
    }
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool written =
        Write(folder + "/meadow_theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2,
              MeadowTheme(44100)) &&
        Write(folder + "/coin.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, Coin(22050)) &&
        Write(folder + "/splash.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1,
              Splash(22050));
    return written ? 0 : 1;
}
