#pragma once

#include "platform/sound_system.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

// A cue's event as the sound layer describes it, read once per entry.
struct EventData {
    // The cue path it was looked up by.
    std::string cue;
    int parameterCount = 0;
    std::vector<platform::ParameterDescription> parameters;
    // Null when no loaded bank knows the cue.
    const platform::EventDescription* description = nullptr;
};

// An owner's event instance, shared by every emitter whose entity has the
// owner's name.
struct EventHandle {
    platform::InstanceId instance = 0;
    // The cue's data; null in an entry made by a lookup alone.
    EventData* data = nullptr;
};

// The game's one front to the sound layer: the loaded banks, the cues'
// events and one event instance per owner entity name. Without a system
// (before Initialize, after a failed start or after Release) every
// operation does nothing.
class SoundManager {
  public:
    using SystemFactory = std::function<std::unique_ptr<platform::SoundSystem>()>;

    // The default system plays on the default audio device, or silently
    // (after one line on standard output) when there is none.
    explicit SoundManager(SystemFactory createSystem = DefaultSystem);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // False when no system could be made.
    bool Initialize();
    // Loads "Data/SoundBanks/<name>" beside the executable and its sample
    // data; a bank that is not valid is reported and skipped.
    void LoadBank(std::string name);
    // A new instance of the cue's event for the owner (its previous one is
    // released and plays to its end); the entry stays at its address while
    // it is in `instances`.
    EventHandle* CreateEventInstance(std::string cue, std::string ownerName);
    // Pauses or resumes all sound. The window's activation and the scripts
    // share the one paused state: a second pause changes nothing, and one
    // resume ends it.
    void SetPaused(bool pause);
    // Level change: every instance and cue goes; the banks stay.
    void ReleaseAllEvents();
    // Exit or restart: everything goes, the system too.
    void Release();
    // The layer's per-frame update.
    void Update();

    static std::unique_ptr<platform::SoundSystem> DefaultSystem();
    // Starts making the default system on a thread of its own, for the next
    // DefaultSystem to take: opening the audio device takes a tenth of a
    // second, which then passes while the window and the graphics start.
    static void OpenDefaultSystemEarly();

    std::unique_ptr<platform::SoundSystem> studioSystem;
    std::unordered_map<std::string, platform::Bank*> banks;
    std::unordered_map<std::string, EventData> events;
    std::unordered_map<std::string, EventHandle> instances;
    bool paused = false;

  private:
    SystemFactory createSystem_;
};

} // namespace Trel
