#pragma once

#include "platform/audio_output.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Trel::platform {

// A studio-style sound layer: banks name events by path (through a strings
// bank) and by GUID; an event plays one audio file, looping or not, and has
// game-controlled parameters; instances of events start, stop, pause and
// change pitch, volume and parameter values. Every call changes the layer's
// record at once; the record reaches the output in Update, once per frame,
// so a start and a stop within one frame are never heard.

// An event's 128-bit id, written "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
struct Guid {
    uint64_t high = 0;
    uint64_t low = 0;
    bool operator==(const Guid&) const = default;
    // Empty for text that is not a GUID in that form (braces optional).
    static std::optional<Guid> Parse(const std::string& text);
};

struct ParameterDescription {
    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    // An instance's value until one is set.
    float defaultValue = 0.0f;
    // What the value scales as the event plays: "volume", "pitch", or
    // nothing ("").
    std::string controls;
};

struct EventDescription {
    Guid id;
    AudioSource source;
    bool loop = false;
    std::vector<ParameterDescription> parameters;
};

// As the studio numbers them; this layer's instances are never sustaining.
enum class PlaybackState { Playing = 0, Sustaining = 1, Stopped = 2, Starting = 3, Stopping = 4 };

// An event instance; 0 is none. An id of an instance that is gone is
// ignored by every call, as is 0.
using InstanceId = uint64_t;

struct Bank;

struct SoundSettings {
    // Files that decode to more than this stream while they play; shorter ones
    // are decoded once and shared.
    int64_t streamAboveBytes = 1 << 20;
};

class SoundSystem {
  public:
    explicit SoundSystem(std::unique_ptr<AudioOutput> output, SoundSettings settings = {});
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Reads a bank file; its audio paths are relative to the bank's folder.
    // A file that is not a valid bank, or names an audio file that cannot be
    // played, gives null and the reason in error.
    Bank* LoadBankFile(const std::string& path, std::string* error);
    // Decodes the bank's short sounds now rather than at their first start.
    void LoadSampleData(Bank* bank);
    // Forgets the bank's events and paths; their instances stop and go.
    void UnloadBank(Bank* bank);

    // The GUID of an event path, from the strings of the loaded banks.
    std::optional<Guid> LookupId(const std::string& path) const;
    // Null when no loaded bank has the event.
    const EventDescription* GetEventById(const Guid& id) const;

    InstanceId CreateInstance(const EventDescription* description);
    // Stops and frees every instance of the event at once.
    void ReleaseAllInstances(const EventDescription* description);

    // Starts the instance from the beginning (again, when it plays).
    void Start(InstanceId instance);
    void Stop(InstanceId instance);
    // The instance goes once it has stopped; a looping one finishes the pass
    // it is playing, and a paused one stops now. Its id must not be used
    // again. When the output has no voice left for a start, the oldest
    // released instance still playing gives up its own.
    void Release(InstanceId instance);
    bool IsValid(InstanceId instance) const;
    // Stopped for an instance that is gone.
    PlaybackState GetPlaybackState(InstanceId instance) const;
    bool GetPaused(InstanceId instance) const;
    void SetPaused(InstanceId instance, bool paused);
    // A pitch or volume that is negative, not a number or infinite is
    // ignored.
    void SetPitch(InstanceId instance, float pitch);
    float GetPitch(InstanceId instance) const;
    void SetVolume(InstanceId instance, float volume);
    float GetVolume(InstanceId instance) const;
    // Clamped to the parameter's range; an unknown name, or a value that is
    // not a number, is ignored.
    void SetParameterValue(InstanceId instance, const std::string& name, float value);
    // 0 for an unknown instance or name.
    float GetParameterValue(InstanceId instance, const std::string& name) const;

    // Pauses or resumes everything (the master channel group).
    void SetMasterPaused(bool paused);
    bool MasterPaused() const { return masterPaused_; }

    // Brings the output up to the record: starts, stops, changes; notes the
    // voices that ended; frees the released instances that have stopped.
    void Update();

    // Instances alive, released ones still playing included.
    size_t InstanceCount() const { return instances_.size(); }

  private:
    struct Instance {
        const EventDescription* description = nullptr;
        PlaybackState state = PlaybackState::Stopped;
        bool startPending = false;
        bool paused = false;
        bool released = false;
        float pitch = 1.0f;
        float volume = 1.0f;
        std::vector<float> parameterValues;
        AudioOutput::Voice voice = 0;
    };

    Instance* Find(InstanceId id);
    const Instance* Find(InstanceId id) const;
    // The decoded samples of a file short enough to decode, shared.
    std::shared_ptr<const DecodedSound> Decoded(const AudioSource& source);
    VoiceSettings SettingsOf(const Instance& instance) const;
    void SetLevel(InstanceId id, float Instance::*level, float value);
    void StopVoice(Instance& instance);
    // Stops the oldest released instance that holds a voice; false when
    // there is none.
    bool FreeOldestReleasedVoice();

    std::unique_ptr<AudioOutput> output_;
    SoundSettings settings_;
    std::list<std::unique_ptr<Bank>> banks_;
    std::unordered_map<std::string, std::shared_ptr<const DecodedSound>> decoded_;
    std::unordered_map<InstanceId, Instance> instances_;
    InstanceId nextInstance_ = 1;
    bool masterPaused_ = false;
    bool masterApplied_ = false;
};

// The layer on the default audio device; on a machine without one, silent
// (everything works, nothing is heard) with `silent` set.
std::unique_ptr<SoundSystem> CreateSoundSystem(bool* silent);

} // namespace Trel::platform
