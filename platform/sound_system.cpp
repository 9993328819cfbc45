/*
 * Reads bank files, JSON objects whose events each name an audio file, a loop flag and parameters,
 * and whose strings map event paths to GUIDs, into banks that SoundSystem owns and searches in
 * load order. Instances are records keyed by growing ids, and every public call only edits a
 * record. Update alone talks to the output: it plays pending starts, frees the oldest released
 * voice when the output refuses one, and stops ended or stopped voices. It also pushes volume,
 * pitch and parameter changes, and erases released instances once they have stopped. Decoded
 * samples of short files are cached by path and shared.
 */
#include "platform/sound_system.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace Trel::platform {

// Events sit in a std::list so the addresses GetEventById hands out, and instances keep, stay put
// while the bank is built.
struct Bank {
    std::list<EventDescription> events;
    std::unordered_map<std::string, Guid> strings;
};

namespace {

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Gives true only for a file that parses as a JSON object; otherwise error gets a short reason,
// and the parser's own message is dropped.
bool ReadBankJson(const std::string& path, Json::Value& root, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot be opened";
        return false;
    }
    Json::CharReaderBuilder builder;
    // Strict: a list written with a comma before its closing bracket fails the whole bank.
    builder["allowTrailingCommas"] = false;
    std::string errors;
    try {
        if (Json::parseFromStream(builder, in, &root, &errors) && root.isObject())
            return true;
    } catch (const Json::Exception&) {
        // Nesting beyond the parser's limit.
    }
    *error = "is not a JSON object";
    return false;
}

// An audio path stays inside the bank's folder.
bool InsideFolder(const std::string& file) {
    const std::filesystem::path path(file);
    // Rejects an empty name, any path with a root, and any ".." component, even one such as
    // "sfx/../a.ogg" that would come back inside.
    if (file.empty() || path.has_root_path())
        return false;
    return std::none_of(path.begin(), path.end(),
                        [](const std::filesystem::path& part) { return part == ".."; });
}

// An absent key gives the fallback and true; a present value that is not numeric, or reads as a
// float that is not finite, gives false.
bool ReadNumber(const Json::Value& value, const char* key, float fallback, float* out) {
    if (!value.isMember(key)) {
        *out = fallback;
        return true;
    }
    if (!value[key].isNumeric())
        return false;
    *out = value[key].asFloat();
    return std::isfinite(*out);
}

// The parameter, or the reason it is not one.
std::optional<ParameterDescription> ReadParameter(const Json::Value& value, std::string* error) {
    ParameterDescription parameter;
    if (!value.isObject() || !value["name"].isString() || value["name"].asString().empty()) {
        *error = "has no \"name\"";
        return std::nullopt;
    }
    parameter.name = value["name"].asString();
    // The order matters: the default falls back to the minimum read just before, so a parameter
    // with only "minimum": 2 defaults to 2; a range of 2 to 1 fails.
    if (!ReadNumber(value, "minimum", 0.0f, &parameter.minimum) ||
        !ReadNumber(value, "maximum", 1.0f, &parameter.maximum) ||
        !ReadNumber(value, "default", parameter.minimum, &parameter.defaultValue) ||
        parameter.maximum < parameter.minimum) {
        *error = "has a range that is not minimum <= maximum";
        return std::nullopt;
    }
    // A default outside the range is pulled in: minimum 0, maximum 1 and default 5 give 1.
    parameter.defaultValue =
        std::clamp(parameter.defaultValue, parameter.minimum, parameter.maximum);
    if (value.isMember("controls")) {
        // A "controls" that is not a string becomes "?" so it fails the check below; an absent one
        // stays "" and controls nothing.
        parameter.controls = value["controls"].isString() ? value["controls"].asString() : "?";
        if (parameter.controls != "volume" && parameter.controls != "pitch") {
            *error = "controls neither \"volume\" nor \"pitch\"";
            return std::nullopt;
        }
    }
    return parameter;
}

// The event, or the reason it is not one.
std::optional<EventDescription> ReadEvent(const Json::Value& value, const std::string& folder,
                                          std::string* error) {
    EventDescription event;
    // The object check comes first, so only an object reaches the member lookups below.
    const std::optional<Guid> id = value.isObject() && value["id"].isString()
                                       ? Guid::Parse(value["id"].asString())
                                       : std::nullopt;
    if (!id) {
        *error = "has no GUID \"id\"";
        return std::nullopt;
    }
    event.id = *id;
    const std::string file = value["file"].isString() ? value["file"].asString() : "";
    if (!InsideFolder(file)) {
        *error = "needs a \"file\" inside the bank's folder";
        return std::nullopt;
    }
    event.source.path = folder + "/" + file;
    std::string why;
    const std::optional<AudioFormat> format = ProbeAudioFile(event.source.path, &why);
    if (!format) {
        // The name is the data's: it may be more than the file system takes.
        std::error_code looked;
        // Three cases are told apart: the existence query itself failed, the file exists but the
        // probe refused it, or it is not there.
        const bool exists = std::filesystem::exists(event.source.path, looked);
        *error = "plays \"" + file + "\", which " +
                 (looked   ? "cannot be read: " + looked.message()
                  : exists ? "cannot be played: " + why
                           : std::string("is missing"));
        return std::nullopt;
    }
    event.source.format = *format;
    if (value.isMember("loop") && !value["loop"].isBool()) {
        *error = "has a \"loop\" that is not true or false";
        return std::nullopt;
    }
    // An absent member reads as null, whose asBool is false, so an event without "loop" does not
    // loop.
    event.loop = value["loop"].asBool();
    const Json::Value& parameters = value["parameters"];
    // An absent "parameters" reads as null with size 0, so the event simply has none.
    if (!parameters.isNull() && !parameters.isArray()) {
        *error = "has \"parameters\" that are not a list";
        return std::nullopt;
    }
    for (Json::ArrayIndex i = 0; i < parameters.size(); ++i) {
        // The first bad parameter fails the event, reported by index, as in "parameter 2 has no
        // "name"".
        std::optional<ParameterDescription> parameter = ReadParameter(parameters[i], &why);
        if (!parameter) {
            *error = "parameter " + std::to_string(i) + " " + why;
            return std::nullopt;
        }
        event.parameters.push_back(std::move(*parameter));
    }
    return event;
}

// All or nothing: the first bad event or strings entry rejects the whole bank with a message
// naming it, such as "event 3 needs a "file" inside the bank's folder".
std::unique_ptr<Bank> ReadBank(const std::string& path, std::string* error) {
    Json::Value root;
    if (!ReadBankJson(path, root, error))
        return nullptr;
    auto bank = std::make_unique<Bank>();
    // Audio names are joined to this folder, the bank file's parent.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const Json::Value& events = root["events"];
    if (!events.isNull() && !events.isArray()) {
        *error = "has \"events\" that are not a list";
        return nullptr;
    }
    for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
        std::string why;
        std::optional<EventDescription> event = ReadEvent(events[i], folder, &why);
        if (!event) {
            *error = "event " + std::to_string(i) + " " + why;
            return nullptr;
        }
        bank->events.push_back(std::move(*event));
    }
    const Json::Value& strings = root["strings"];
    if (!strings.isNull() && !strings.isObject()) {
        *error = "has \"strings\" that are not an object";
        return nullptr;
    }
    // Each member maps an event path to GUID text; one value that does not parse fails the bank.
    for (const std::string& eventPath : strings.getMemberNames()) {
        const std::optional<Guid> id = strings[eventPath].isString()
                                           ? Guid::Parse(strings[eventPath].asString())
                                           : std::nullopt;
        if (!id) {
            *error = "names \"" + eventPath + "\" without a GUID";
            return nullptr;
        }
        bank->strings.emplace(eventPath, *id);
    }
    return bank;
}

// A product of levels and parameters as a voice takes it: a range that is
// negative, or factors that overflow, give a level the output would refuse.
float VoiceLevel(float level) {
    // NaN fails the comparison and becomes 0, and infinity is cut to the largest float; a volume
    // parameter at -0.5 thus gives gain 0.
    return level > 0.0f ? std::min(level, std::numeric_limits<float>::max()) : 0.0f;
}

} // namespace

// Takes 36 characters with dashes at positions 8, 13, 18 and 23 and hex digits elsewhere,
// optionally braced to 38. The 32 digits shift in four bits at a time, the first 16 into high and
// the rest into low: "12345678-9abc-def0-1234-56789abcdef0" gives high and low both
// 0x123456789abcdef0.
std::optional<Guid> Guid::Parse(const std::string& text) {
    std::string digits = text;
    if (digits.size() == 38 && digits.front() == '{' && digits.back() == '}')
        digits = digits.substr(1, 36);
    if (digits.size() != 36)
        return std::nullopt;
    Guid id;
    int count = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (digits[i] != '-')
                return std::nullopt;
            continue;
        }
        const int digit = HexDigit(digits[i]);
        if (digit < 0)
            return std::nullopt;
        uint64_t& half = count < 16 ? id.high : id.low;
        half = half << 4 | static_cast<uint64_t>(digit);
        ++count;
    }
    return id;
}

SoundSystem::SoundSystem(std::unique_ptr<AudioOutput> output, SoundSettings settings)
    : output_(std::move(output)), settings_(settings) {}

// Voices are stopped here while output_ is still alive; members are destroyed only after this
// body.
SoundSystem::~SoundSystem() {
    for (auto& [id, instance] : instances_)
        StopVoice(instance);
}

// banks_ owns the bank, and the pointer stays valid until UnloadBank; nothing is kept when reading
// fails.
Bank* SoundSystem::LoadBankFile(const std::string& path, std::string* error) {
    std::unique_ptr<Bank> bank = ReadBank(path, error);
    if (!bank)
        return nullptr;
    banks_.push_back(std::move(bank));
    return banks_.back().get();
}

// Fills the decoded cache now; Decoded skips events above the streaming threshold.
void SoundSystem::LoadSampleData(Bank* bank) {
    for (const EventDescription& event : bank->events)
        Decoded(event.source);
}

// Instances are matched by the address of their description inside this bank, so this sweep must
// run before the bank is destroyed below. Decoded samples stay cached by path.
void SoundSystem::UnloadBank(Bank* bank) {
    for (auto it = instances_.begin(); it != instances_.end();) {
        const EventDescription* description = it->second.description;
        const bool inBank =
            std::any_of(bank->events.begin(), bank->events.end(),
                        [&](const EventDescription& e) { return &e == description; });
        if (inBank) {
            StopVoice(it->second);
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
    // Destroys the bank: event pointers taken from it must not be used afterwards.
    banks_.remove_if([bank](const std::unique_ptr<Bank>& each) { return each.get() == bank; });
}

// The first loaded bank that names the path wins.
std::optional<Guid> SoundSystem::LookupId(const std::string& path) const {
    for (const std::unique_ptr<Bank>& bank : banks_) {
        const auto found = bank->strings.find(path);
        if (found != bank->strings.end())
            return found->second;
    }
    return std::nullopt;
}

// A linear search over every bank in load order, so an id repeated across banks finds the earlier
// bank's event.
const EventDescription* SoundSystem::GetEventById(const Guid& id) const {
    for (const std::unique_ptr<Bank>& bank : banks_) {
        for (const EventDescription& event : bank->events) {
            if (event.id == id)
                return &event;
        }
    }
    return nullptr;
}

// Null gives 0. Ids start at 1 and only grow; a new instance holds each parameter's default, is
// Stopped and has no voice until Start and the next Update.
InstanceId SoundSystem::CreateInstance(const EventDescription* description) {
    if (!description)
        return 0;
    Instance instance;
    instance.description = description;
    for (const ParameterDescription& parameter : description->parameters)
        instance.parameterValues.push_back(parameter.defaultValue);
    const InstanceId id = nextInstance_++;
    instances_.emplace(id, std::move(instance));
    return id;
}

void SoundSystem::ReleaseAllInstances(const EventDescription* description) {
    // At once, playing or not: nothing is left to hold a voice past the run
    // that made the instances.
    for (auto it = instances_.begin(); it != instances_.end();) {
        if (it->second.description == description) {
            StopVoice(it->second);
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
}

SoundSystem::Instance* SoundSystem::Find(InstanceId id) {
    const auto found = instances_.find(id);
    return found == instances_.end() ? nullptr : &found->second;
}

const SoundSystem::Instance* SoundSystem::Find(InstanceId id) const {
    const auto found = instances_.find(id);
    return found == instances_.end() ? nullptr : &found->second;
}

// Only marks the record; the next Update drops any voice it holds and plays from the start.
void SoundSystem::Start(InstanceId id) {
    if (Instance* instance = Find(id)) {
        instance->state = PlaybackState::Starting;
        instance->startPending = true;
    }
}

// The voice keeps sounding until the next Update sees the Stopped state and ends it; a pending
// start is cancelled.
void SoundSystem::Stop(InstanceId id) {
    if (Instance* instance = Find(id)) {
        instance->state = PlaybackState::Stopped;
        instance->startPending = false;
    }
}

void SoundSystem::Release(InstanceId id) {
    Instance* instance = Find(id);
    if (!instance)
        return;
    // Update erases the instance at the first pass that finds it Stopped, so one never started
    // goes at once.
    instance->released = true;
    // Nothing can resume it any more: paused, it would keep its voice for
    // good.
    if (instance->paused)
        Stop(id);
}

bool SoundSystem::IsValid(InstanceId id) const {
    return Find(id) != nullptr;
}

PlaybackState SoundSystem::GetPlaybackState(InstanceId id) const {
    const Instance* instance = Find(id);
    return instance ? instance->state : PlaybackState::Stopped;
}

bool SoundSystem::GetPaused(InstanceId id) const {
    const Instance* instance = Find(id);
    return instance && instance->paused;
}

void SoundSystem::SetPaused(InstanceId id, bool paused) {
    if (Instance* instance = Find(id))
        instance->paused = paused;
}

void SoundSystem::SetPitch(InstanceId id, float pitch) {
    SetLevel(id, &Instance::pitch, pitch);
}

float SoundSystem::GetPitch(InstanceId id) const {
    const Instance* instance = Find(id);
    return instance ? instance->pitch : 0.0f;
}

void SoundSystem::SetVolume(InstanceId id, float volume) {
    SetLevel(id, &Instance::volume, volume);
}

void SoundSystem::SetLevel(InstanceId id, float Instance::*level, float value) {
    Instance* instance = Find(id);
    // Negative, not a number or infinite: ignored.
    if (instance && std::isfinite(value) && value >= 0.0f)
        instance->*level = value;
}

float SoundSystem::GetVolume(InstanceId id) const {
    const Instance* instance = Find(id);
    return instance ? instance->volume : 0.0f;
}

void SoundSystem::SetParameterValue(InstanceId id, const std::string& name, float value) {
    Instance* instance = Find(id);
    // Infinity is not refused: the clamp turns it into a bound. Only the first parameter with the
    // name is set; with range 0 to 1, a value of 3 stores 1.
    if (!instance || std::isnan(value))
        return;
    const std::vector<ParameterDescription>& parameters = instance->description->parameters;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            instance->parameterValues[i] =
                std::clamp(value, parameters[i].minimum, parameters[i].maximum);
            return;
        }
    }
}

float SoundSystem::GetParameterValue(InstanceId id, const std::string& name) const {
    const Instance* instance = Find(id);
    if (!instance)
        return 0.0f;
    const std::vector<ParameterDescription>& parameters = instance->description->parameters;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name)
            return instance->parameterValues[i];
    }
    return 0.0f;
}

void SoundSystem::SetMasterPaused(bool paused) {
    // Only the record; Update tells the output when it differs from what was last applied.
    masterPaused_ = paused;
}

std::shared_ptr<const DecodedSound> SoundSystem::Decoded(const AudioSource& source) {
    // Too large: null, and no cache entry is made.
    if (source.format.DecodedBytes() > settings_.streamAboveBytes)
        return nullptr;
    std::shared_ptr<const DecodedSound>& kept = decoded_[source.path];
    // An entry still empty after decoding is tried again on the next call.
    if (!kept)
        kept = DecodeAudioFile(source.path);
    return kept;
}

VoiceSettings SoundSystem::SettingsOf(const Instance& instance) const {
    VoiceSettings settings;
    // A released instance cannot be stopped any more: it ends its pass.
    settings.loop = instance.description->loop && !instance.released;
    settings.paused = instance.paused;
    settings.gain = instance.volume;
    settings.pitch = instance.pitch;
    const std::vector<ParameterDescription>& parameters = instance.description->parameters;
    // Multiplies in every parameter that controls volume or pitch: volume 0.5 with a volume
    // parameter at 0.8 gives gain 0.4.
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].controls == "volume")
            settings.gain *= instance.parameterValues[i];
        else if (parameters[i].controls == "pitch")
            settings.pitch *= instance.parameterValues[i];
    }
    settings.gain = VoiceLevel(settings.gain);
    settings.pitch = VoiceLevel(settings.pitch);
    return settings;
}

void SoundSystem::StopVoice(Instance& instance) {
    if (instance.voice)
        output_->Stop(instance.voice);
    instance.voice = 0;
}

bool SoundSystem::FreeOldestReleasedVoice() {
    Instance* oldest = nullptr;
    InstanceId oldestId = 0;
    for (auto& [id, instance] : instances_) {
        // Ids only grow, so the smallest is the oldest; the map's order is arbitrary, hence the
        // full scan.
        if (instance.released && instance.voice && (!oldest || id < oldestId)) {
            oldest = &instance;
            oldestId = id;
        }
    }
    if (!oldest)
        return false;
    StopVoice(*oldest);
    // Marked Stopped, it is erased later in this Update pass if the loop has not reached it yet,
    // otherwise in the next.
    oldest->state = PlaybackState::Stopped;
    return true;
}

void SoundSystem::Update() {
    // Master pause reaches the output only when it changed.
    if (masterPaused_ != masterApplied_) {
        output_->SetAllPaused(masterPaused_);
        masterApplied_ = masterPaused_;
    }
    for (auto it = instances_.begin(); it != instances_.end();) {
        Instance& instance = it->second;
        if (instance.startPending) {
            StopVoice(instance);
            AudioSource source = instance.description->source;
            // Null for a file above the streaming threshold.
            source.decoded = Decoded(source);
            const VoiceSettings settings = SettingsOf(instance);
            instance.voice = output_->Play(source, settings);
            // One retry, and only after a released voice has been freed.
            if (!instance.voice && FreeOldestReleasedVoice())
                instance.voice = output_->Play(source, settings);
            instance.state = instance.voice ? PlaybackState::Playing : PlaybackState::Stopped;
            instance.startPending = false;
        } else if (instance.voice) {
            // Stop only sets the state; this is where that voice ends, as does one the output
            // reports finished. Otherwise the current settings are pushed every frame.
            if (instance.state == PlaybackState::Stopped || output_->Finished(instance.voice)) {
                StopVoice(instance);
                instance.state = PlaybackState::Stopped;
            } else {
                output_->Change(instance.voice, SettingsOf(instance));
            }
        }
        // Released instances go once stopped, whether by finishing, by Stop or by a failed start.
        if (instance.released && instance.state == PlaybackState::Stopped)
            it = instances_.erase(it);
        else
            ++it;
    }
    output_->Update();
}

std::unique_ptr<SoundSystem> CreateSoundSystem(bool* silent) {
    // silent must point to a bool; it is set when no OpenAL output could be made, and the silent
    // output is used instead.
    std::unique_ptr<AudioOutput> output = CreateOpenAlOutput();
    *silent = !output;
    if (!output)
        output = CreateSilentOutput();
    return std::make_unique<SoundSystem>(std::move(output));
}

} // namespace Trel::platform
