#pragma once

#include "core/system_component.h"

#include <string>
#include <vector>

namespace Trel {

struct EventHandle;

// Plays one sound event for its entity. Writing a cue path into "soundCue"
// asks for a new instance of that event: the next update loads it and
// writes the marker "SoundEmitter" in its place. The instance belongs to
// the sound manager under the entity's name, so emitters of entities named
// alike drive one instance.
class SoundEmitter : public SystemComponent<SoundEmitter> {
  public:
    // Game-wide switches that silence all music or all sound effects; scripts
    // set them and they hold for the rest of the process.
    static inline bool playMusic = true;
    static inline bool playSoundEffects = true;

    // Registers "SoundEmitter" with its properties; emitters are updated in
    // paused spaces too, where they pause their own instance.
    static void RegisterType();

    void Initialize() override;
    void Shutdown() override;
    void Update(float dt) override;

    // Starts the instance when it is stopped; a playing one goes on.
    void Play();
    void Stop();
    // The value of the event's parameter `index` from the next update on.
    // An index outside the values does nothing; one the loaded event does not
    // have is warned about, once per load.
    void SetParameter(int32_t index, float value);

    ScriptTemplate* ObjectTemplate() override { return &scriptTemplate; }
    // The run's template: the properties and "SetParameter".
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

    bool startPlaying = false;
    bool pause = false;
    std::string soundCue;
    float pitch = 1.0f;
    float volume = 1.0f;
    bool looping = false;
    bool affectedByTimeScale = true;
    bool isMusic = false;
    // Read by nothing; kept as levels give it.
    bool showParameterBar = false;
    // The event's parameter values by index.
    std::vector<float> values;
    // soundCue as the last update that ran to its end left it.
    std::string previousCue;
    // The owner's entry in the sound manager; null until the first load.
    EventHandle* handle = nullptr;
    // A parameter index was warned about since the last load.
    bool parameterWarned = false;

  private:
    void LoadCue(const Entity& owner);
    void ApplyParameters(const Entity& owner);
    void ApplyPaused(bool wanted);
    void ApplyPitch();
    void ApplyVolume();
};

} // namespace Trel
