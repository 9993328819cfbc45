// A sound bank, loaded by a fresh sound manager on a silent output, then
// played: each event path its strings name is loaded and started by an
// emitter, and a few frames run. The audio files its events name are there,
// each a short tone.
#include "audio/sound_emitter.h"
#include "audio/sound_manager.h"
#include "core/entity.h"
#include "core/space.h"
#include "fuzz_world.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace {

// A tenth of a second of 8 kHz mono 16-bit silence.
std::string Tone() {
    const auto le = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>(value >> (8 * i) & 0xFF);
        return out;
    };
    const uint32_t samples = 800;
    return "RIFF" + le(36 + samples * 2, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(samples * 2, 4) +
           std::string(samples * 2, '\0');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = Trel::fuzzing::FuzzWorld::Get();
    Trel::Game& game = world.game;
    world.Put("SoundBanks", "Fuzz.bank", data, size);

    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* text = reinterpret_cast<const char*>(data);
    try {
        if (!reader->parse(text, text + size, &root, &errors) || !root.isObject())
            root = Json::objectValue;
    } catch (const Json::Exception&) {
        root = Json::objectValue;
    }
    const std::string tone = Tone();
    int files = 0;
    for (const Json::Value& event : root["events"]) {
        const Json::Value& file = event.isObject() ? event["file"] : Json::Value();
        if (file.isString() && files++ < 8)
            world.Add("SoundBanks", file.asString(), tone);
    }

    game.sound = std::make_unique<Trel::SoundManager>([] {
        return std::make_unique<Trel::platform::SoundSystem>(Trel::platform::CreateSilentOutput());
    });
    game.sound->Initialize();
    game.sound->LoadBank("Fuzz.bank");
    Trel::Space& space = game.CreateSpace("main");
    int emitters = 0;
    const Json::Value& strings = root["strings"];
    if (strings.isObject()) {
        for (const std::string& path : strings.getMemberNames()) {
            if (emitters++ == 8)
                break;
            Trel::Entity& entity = *space.CreateEntity("e" + std::to_string(emitters)).Get();
            Trel::Component& emitter = *entity.AddComponent("SoundEmitter");
            emitter.SetString("soundCue", path);
            emitter.SetBool("startPlaying", true);
            emitter.SetBool("looping", emitters % 2 == 0);
            entity.InitializeComponents();
        }
    }
    world.RunFrames();
    world.Reset();
    game.sound->Release();
    game.sound.reset();
    return 0;
}
