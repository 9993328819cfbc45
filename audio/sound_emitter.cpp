/*
 * Plays sound events for entities: each update reads the emitter's registered properties, loads
 * the cue's event instance through the game's sound manager when the cue changes, starts or stops
 * it, and pushes parameter values, pause state, pitch and volume to the sound layer. Every layer
 * call first checks that a sound manager exists and that the handle holds a nonzero instance, so
 * with no sound system the emitter stays silent. SetParameter only stores values, which the next
 * update applies. Warnings are limited to one per loaded cue, and Shutdown stops, releases and
 * zeroes the instance.
 */
#include "audio/sound_emitter.h"

#include "audio/sound_manager.h"
#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"

#include <algorithm>

namespace Trel {

namespace {
// The name the emitter's properties are registered under, also used as the warning's source tag.
constexpr const char* emitterTypeName = "SoundEmitter";

// The layer behind the game's sound manager; null while there is none.
platform::SoundSystem* Layer() {
    // Every layer call in this file goes through this, so a game whose sound manager is gone turns
    // each call into a no-op.
    return game && game->sound ? game->sound->studioSystem.get() : nullptr;
}

// The entity as the emitter's warnings name it.
std::string Named(const Entity* owner) {
    return owner ? "Entity " + owner->Described() : "A removed entity";
}

// The loaded banks, by name, for a message.
std::string BanksSearched(const SoundManager& sound) {
    // With banks "Sfx" and "Music" this gives "searched SoundBanks/Music, SoundBanks/Sfx"; sorting
    // keeps the message stable whatever order the map iterates in.
    std::vector<std::string> names;
    for (const auto& [name, bank] : sound.banks)
        names.push_back("SoundBanks/" + name);
    if (names.empty())
        return "no bank is loaded";
    std::sort(names.begin(), names.end());
    std::string listed = "searched " + names.front();
    for (size_t i = 1; i < names.size(); ++i)
        listed += ", " + names[i];
    return listed;
}
} // namespace

void SoundEmitter::RegisterType() {
    Register(
        emitterTypeName,
        {
            {"soundCue", PropertyInfo(FieldOf<&SoundEmitter::soundCue>(), "")},
            {"startPlaying", PropertyInfo(FieldOf<&SoundEmitter::startPlaying>(), false)},
            {"pause", PropertyInfo(FieldOf<&SoundEmitter::pause>(), false)},
            {"showParameterBar", PropertyInfo(FieldOf<&SoundEmitter::showParameterBar>(), false)},
            {"pitch", PropertyInfo(FieldOf<&SoundEmitter::pitch>(), 1.0f)},
            {"volume", PropertyInfo(FieldOf<&SoundEmitter::volume>(), 1.0f)},
            {"looping", PropertyInfo(FieldOf<&SoundEmitter::looping>(), false)},
            {"affectedByTimeScale",
             PropertyInfo(FieldOf<&SoundEmitter::affectedByTimeScale>(), true)},
            {"isMusic", PropertyInfo(FieldOf<&SoundEmitter::isMusic>(), false)},
        },
        false);
}

void SoundEmitter::Initialize() {
    pause = false;
    showParameterBar = false;
}

void SoundEmitter::Shutdown() {
    Stop();
    platform::SoundSystem* layer = Layer();
    // The instance is zeroed after release, so the later checks in Play, Stop and the Apply
    // methods all skip it.
    if (handle && handle->instance && layer) {
        layer->Release(handle->instance);
        handle->instance = 0;
    }
    ReleaseScriptObject();
}

void SoundEmitter::Play() {
    platform::SoundSystem* layer = Layer();
    if (!handle || !handle->instance || !layer)
        return;
    // Only a stopped instance is started, so calling Play on a playing one does not restart it.
    if (layer->GetPlaybackState(handle->instance) == platform::PlaybackState::Stopped)
        layer->Start(handle->instance);
}

void SoundEmitter::Stop() {
    platform::SoundSystem* layer = Layer();
    if (handle && handle->instance && layer)
        layer->Stop(handle->instance);
}

void SoundEmitter::Update(float) {
    const Entity* owner = this->owner.Get();
    if (!cell.Get() || !owner || !game->sound)
        return;
    // Turning music or effects off also drops a pending play request, so turning them back on does
    // not start the sound by itself.
    if ((!playMusic && isMusic) || (!playSoundEffects && !isMusic)) {
        Stop();
        startPlaying = false;
    }
    if (soundCue.empty())
        return;
    // previousCue, set at the end of each update, is what makes a load happen only when the cue
    // written differs from the last one seen.
    if (!handle || soundCue != previousCue)
        LoadCue(*owner);
    if (startPlaying) {
        // A looping request plays again whenever the instance has stopped,
        // until it is withdrawn; any other is used once.
        if (!looping)
            startPlaying = false;
        Play();
    } else if (looping) {
        // A looping sound without its request is stopped each update, so withdrawing startPlaying
        // silences it.
        Stop();
    }
    ApplyParameters(*owner);
    ApplyPaused(pause || (owner->space && owner->space->paused));
    ApplyPitch();
    ApplyVolume();
    previousCue = soundCue;
}

void SoundEmitter::SetParameter(int32_t index, float value) {
    // A value for an index beyond the stored values is dropped, and the warning below still fires.
    if (index >= 0 && static_cast<size_t>(index) < values.size())
        values[static_cast<size_t>(index)] = value;
    const EventData* data = handle ? handle->data : nullptr;
    if ((data && index >= 0 && index < data->parameterCount) || parameterWarned)
        return;
    // parameterWarned is cleared by LoadCue, so each newly loaded cue can warn once more.
    parameterWarned = true;
    const std::string parameter = "parameter " + std::to_string(index);
    if (!data) {
        ConsoleWarning("SoundEmitter.SetParameter",
                       Named(owner.Get()) +
                           ": no sound event is loaded yet (an emitter loads "
                           "its \"soundCue\" at its next update), so " +
                           parameter + " is not set.");
        return;
    }
    const int count = data->parameterCount;
    ConsoleWarning(
        "SoundEmitter.SetParameter",
        Named(owner.Get()) + ": the event \"" + data->cue + "\" has no " + parameter + "; it has " +
            (count == 0 ? std::string("none")
                        : std::to_string(count) + " (0 to " + std::to_string(count - 1) + ")") +
            ".");
}

void SoundEmitter::LoadCue(const Entity& owner) {
    // A cue is looked up in the banks the first time a run asks for it.
    const bool firstAsked = !game->sound->events.count(soundCue);
    // firstAsked was taken before this call, so it reflects the events map as it stood before this
    // load.
    handle = game->sound->CreateEventInstance(soundCue, owner.name);
    parameterWarned = false;
    // The warning needs a live layer, so a game without a sound system does not report every cue
    // as missing.
    if (firstAsked && handle->data && !handle->data->description && Layer())
        ConsoleWarning("SoundEmitter: no such sound event",
                       Named(&owner) + " asks for the cue \"" + soundCue +
                           "\", which no loaded bank has (" + BanksSearched(*game->sound) +
                           "); it stays silent.");
    // A parameter scales the volume or pitch, so one no script has set yet
    // starts at its bank's default: at 0 it would silence the event.
    if (handle->data) {
        const std::vector<platform::ParameterDescription>& parameters = handle->data->parameters;
        // Starting at the current size keeps values a script already set; only the missing ones
        // take their defaults.
        for (size_t i = values.size(); i < parameters.size(); ++i)
            values.push_back(parameters[i].defaultValue);
    }
    soundCue = emitterTypeName;
}

void SoundEmitter::ApplyParameters(const Entity& owner) {
    // An owner renamed since its load finds an empty entry: nothing applies
    // until a cue is written again.
    handle = &game->sound->instances[owner.name];
    const EventData* data = handle->data;
    platform::SoundSystem* layer = Layer();
    if (!data || !layer)
        return;
    // With 3 parameters but 2 stored values, only indices 0 and 1 are sent, and the first unnamed
    // parameter ends the walk.
    for (size_t i = 0; i < static_cast<size_t>(data->parameterCount) && i < values.size(); ++i) {
        const std::string& name = data->parameters[i].name;
        if (name.empty())
            break;
        layer->SetParameterValue(handle->instance, name, values[i]);
    }
}

void SoundEmitter::ApplyPaused(bool wanted) {
    platform::SoundSystem* layer = Layer();
    if (!cell.Get() || !handle || !handle->instance || !layer)
        return;
    // The layer is told only when the state actually differs.
    if (layer->GetPaused(handle->instance) != wanted)
        layer->SetPaused(handle->instance, wanted);
}

void SoundEmitter::ApplyPitch() {
    platform::SoundSystem* layer = Layer();
    if (handle && handle->instance && layer)
        layer->SetPitch(handle->instance, affectedByTimeScale ? pitch * game->timeScale : pitch);
}

void SoundEmitter::ApplyVolume() {
    platform::SoundSystem* layer = Layer();
    if (handle && handle->instance && layer)
        layer->SetVolume(handle->instance, volume);
}

} // namespace Trel
