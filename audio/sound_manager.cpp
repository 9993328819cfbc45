/*
 * Carries out SoundManager: it makes a sound system through the factory it was given, loads banks
 * from the data folder, looks up each cue's event once and keeps one instance per owner name. The
 * default system may be opened ahead on a worker thread, and the next DefaultSystem call takes
 * that result. ReleaseAllEvents clears the cues and instances between levels; Release also unloads
 * the banks and drops the system. Calls that reach the sound layer check for a system first.
 */
#include "audio/sound_manager.h"

#include "core/console_log.h"
#include "core/game.h"

#include <filesystem>
#include <future>
#include <iostream>

namespace Trel {

SoundManager::SoundManager(SystemFactory createSystem) : createSystem_(std::move(createSystem)) {}

SoundManager::~SoundManager() {
    // After Release the system is null and the maps are already empty, so there is nothing left to
    // release here.
    if (!studioSystem)
        return;
    for (auto& [owner, handle] : instances)
        studioSystem->Release(handle.instance);
}

namespace {

struct MadeSystem {
    std::unique_ptr<platform::SoundSystem> system;
    bool silent = false;
};

MadeSystem MakeDefaultSystem() {
    MadeSystem made;
    made.system = platform::CreateSoundSystem(&made.silent);
    return made;
}

// Not taken when the game fails to start: the process's end then closes it.
std::future<MadeSystem>& EarlySystem() {
    // A function-local static, so the pending future outlives the call that started it; an empty
    // future means nothing was started early.
    static std::future<MadeSystem> early;
    return early;
}

} // namespace

void SoundManager::OpenDefaultSystemEarly() {
    std::future<MadeSystem>& early = EarlySystem();
    // A second call while a system is still pending or untaken does nothing, so at most one is
    // opened ahead at a time.
    if (!early.valid())
        early = std::async(std::launch::async, MakeDefaultSystem);
}

std::unique_ptr<platform::SoundSystem> SoundManager::DefaultSystem() {
    std::future<MadeSystem>& early = EarlySystem();
    // get() waits for the worker and leaves the future empty, so any later call makes a fresh
    // system on the caller's thread.
    MadeSystem made = early.valid() ? early.get() : MakeDefaultSystem();
    if (made.silent)
        std::cout << "NO AUDIO DEVICE: THE GAME RUNS SILENT" << std::endl;
    return std::move(made.system);
}

bool SoundManager::Initialize() {
    // A repeated Initialize keeps the existing system and reports success.
    if (studioSystem) {
        ConsolePrintLine("FMOD ALREADY INITIALIZED!", ConsoleColor::grey, ConsoleColor::black);
        return true;
    }
    studioSystem = createSystem_();
    if (!studioSystem)
        return false;
    ConsolePrintLine("FMOD INITIALIZED!", ConsoleColor::grey, ConsoleColor::black);
    return true;
}

void SoundManager::LoadBank(std::string name) {
    if (name.empty() || !studioSystem)
        return;
    const std::string path = game->exeFolder + game->dataFolder + "SoundBanks/" + name;
    // A game without sound has no bank to report; one the system would not
    // even look at is another matter.
    std::error_code looked;
    // The error_code form does not throw: a bank that is simply absent returns quietly, while any
    // other failure to look, such as a denied permission, is warned about.
    if (!std::filesystem::is_regular_file(path, looked)) {
        if (looked && looked != std::errc::no_such_file_or_directory)
            ConsoleWarning("Skipped SoundBanks/" + name,
                           "The bank cannot be read: " + looked.message() + ".");
        return;
    }
    std::string error;
    platform::Bank* bank = studioSystem->LoadBankFile(path, &error);
    if (!bank) {
        ConsoleWarning("Skipped SoundBanks/" + name, "The bank " + error + ".");
        return;
    }
    studioSystem->LoadSampleData(bank);
    banks.try_emplace(name, bank);
}

EventHandle* SoundManager::CreateEventInstance(std::string cue, std::string ownerName) {
    // Only the first request for a cue looks it up; later ones reuse the entry, even one whose
    // lookup found no description.
    const auto [event, made] = events.try_emplace(cue);
    EventData& data = event->second;
    if (made)
        data.cue = event->first;
    if (made && studioSystem) {
        const std::optional<platform::Guid> id = studioSystem->LookupId(cue);
        data.description = id ? studioSystem->GetEventById(*id) : nullptr;
        if (data.description) {
            data.parameters = data.description->parameters;
            data.parameterCount = static_cast<int>(data.parameters.size());
        }
    }
    // operator[] adds an empty entry for a new name; unordered_map nodes keep their address when
    // the table grows, which lets emitters keep the returned pointer.
    EventHandle& handle = instances[ownerName];
    if (studioSystem) {
        // A playing instance plays to its end once released.
        studioSystem->Release(handle.instance);
        handle.instance = studioSystem->CreateInstance(data.description);
    }
    handle.data = &data;
    return &handle;
}

void SoundManager::SetPaused(bool pause) {
    if (!studioSystem || pause == paused)
        return;
    studioSystem->SetMasterPaused(pause);
    paused = pause;
}

void SoundManager::ReleaseAllEvents() {
    if (studioSystem) {
        for (const auto& [cue, data] : events) {
            if (data.description)
                studioSystem->ReleaseAllInstances(data.description);
        }
    }
    // Every instance was made from one of those events: none is released
    // twice.
    instances.clear();
    events.clear();
}

void SoundManager::Release() {
    if (!studioSystem)
        return;
    // Events are released before the banks they came from are unloaded.
    ReleaseAllEvents();
    for (const auto& [name, bank] : banks)
        studioSystem->UnloadBank(bank);
    banks.clear();
    studioSystem.reset();
    ConsolePrintLine("FMOD RELEASED", ConsoleColor::grey, ConsoleColor::black);
}

void SoundManager::Update() {
    if (studioSystem)
        studioSystem->Update();
}

} // namespace Trel
