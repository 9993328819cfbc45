#include "audio/sound_emitter.h"

#include "audio/sound_manager.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"

namespace Trel {

namespace {
constexpr const char* emitterTypeName = "SoundEmitter";

// The layer behind the game's sound manager; null while there is none.
platform::SoundSystem* Layer() {
    return game && game->sound ? game->sound->studioSystem.get() : nullptr;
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
    if ((!playMusic && isMusic) || (!playSoundEffects && !isMusic)) {
        Stop();
        startPlaying = false;
    }
    if (soundCue.empty())
        return;
    if (!handle || soundCue != previousCue)
        LoadCue(*owner);
    if (startPlaying) {
        // A looping request plays again whenever the instance has stopped,
        // until it is withdrawn; any other is used once.
        if (!looping)
            startPlaying = false;
        Play();
    } else if (looping) {
        Stop();
    }
    ApplyParameters(*owner);
    ApplyPaused(pause || (owner->space && owner->space->paused));
    ApplyPitch();
    ApplyVolume();
    previousCue = soundCue;
}

void SoundEmitter::LoadCue(const Entity& owner) {
    handle = game->sound->CreateEventInstance(soundCue, owner.name);
    // A parameter scales the volume or pitch, so one no script has set yet
    // starts at its bank's default: at 0 it would silence the event.
    if (handle->data) {
        const std::vector<platform::ParameterDescription>& parameters = handle->data->parameters;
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
