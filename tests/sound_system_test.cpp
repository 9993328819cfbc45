#include "platform/sound_system.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Trel {
namespace {

using platform::PlaybackState;
using platform::SoundSystem;
using testing::RecordingOutput;
using testing::SoundBankFolder;
using testing::UpdateUntil;

// A system on a bank of the events, mixing into the output.
struct Banked {
    Banked(std::unique_ptr<platform::AudioOutput> output,
           std::initializer_list<SoundBankFolder::Event> events, platform::SoundSettings settings)
        : folder(events), system(std::move(output), settings) {
        std::string error;
        EXPECT_TRUE(system.LoadBankFile(folder.BankPath("Master Bank.bank"), &error)) << error;
        EXPECT_TRUE(system.LoadBankFile(folder.BankPath("Master Bank.strings.bank"), &error))
            << error;
    }

    platform::InstanceId Instance(const std::string& path) {
        const std::optional<platform::Guid> id = system.LookupId(path);
        return id ? system.CreateInstance(system.GetEventById(*id)) : 0;
    }

    SoundBankFolder folder;
    SoundSystem system;
};

// One whose output records what it was asked.
struct Recorded : Banked {
    explicit Recorded(std::initializer_list<SoundBankFolder::Event> events,
                      platform::SoundSettings settings = {},
                      std::shared_ptr<RecordingOutput::Record> record =
                          std::make_shared<RecordingOutput::Record>())
        : Banked(std::make_unique<RecordingOutput>(record), events, settings), output(record) {}

    std::shared_ptr<RecordingOutput::Record> output;
};

// OpenAL Soft's device (the null one in the tests' environment).
std::unique_ptr<platform::AudioOutput> DeviceOutput() {
    std::unique_ptr<platform::AudioOutput> output = platform::CreateOpenAlOutput();
    if (output)
        return output;
    ADD_FAILURE() << "OpenAL Soft opened no device";
    return platform::CreateSilentOutput();
}

// One on that device.
struct OnDevice : Banked {
    explicit OnDevice(std::initializer_list<SoundBankFolder::Event> events,
                      platform::SoundSettings settings = {})
        : Banked(DeviceOutput(), events, settings) {}
};

TEST(SoundBank, EventsAreFoundByPathThroughTheStringsBankAndTheirGuid) {
    Recorded r({{"Music/Theme", "theme.ogg", 0.1, true,
                 R"([{"name": "intensity", "minimum": -1, "maximum": 2, "default": 5}])"},
                {"Coin", "coin.flac"}});
    const std::optional<platform::Guid> id = r.system.LookupId("event:/Music/Theme");
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, platform::Guid::Parse("00000000-0000-0000-0000-000000000001"));
    const platform::EventDescription* theme = r.system.GetEventById(*id);
    ASSERT_TRUE(theme);
    EXPECT_TRUE(theme->loop);
    EXPECT_EQ(theme->source.format.sampleRate, 22050);
    ASSERT_EQ(theme->parameters.size(), 1u);
    EXPECT_EQ(theme->parameters[0].name, "intensity");
    EXPECT_EQ(theme->parameters[0].minimum, -1.0f);
    EXPECT_EQ(theme->parameters[0].maximum, 2.0f);
    // A default outside the range is brought into it.
    EXPECT_EQ(theme->parameters[0].defaultValue, 2.0f);
    EXPECT_FALSE(r.system.GetEventById(*r.system.LookupId("event:/Coin"))->loop);
    EXPECT_FALSE(r.system.LookupId("event:/Nothing"));
    EXPECT_FALSE(
        r.system.GetEventById(*platform::Guid::Parse("{00000000-0000-0000-0000-0000000000ff}")));
}

TEST(SoundBank, ABankThatIsNotValidIsRefusedWithItsReason) {
    SoundBankFolder folder({{"Coin", "coin.wav"}});
    folder.data.AddFile("SoundBanks/notes.txt", "not audio");
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"events\": [", "is not a JSON object"},
        {"[]", "is not a JSON object"},
        {R"({"events": {}})", "\"events\" that are not a list"},
        {R"({"events": [{"file": "coin.wav"}]})", "event 0 has no GUID"},
        {R"({"events": [{"id": "{1-2}", "file": "coin.wav"}]})", "event 0 has no GUID"},
        {R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": "/tmp/coin.wav"}]})",
         "inside the bank's folder"},
        {R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": "../SoundBanks/coin.wav"}]})",
         "inside the bank's folder"},
        {R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": "gone.wav"}]})",
         "\"gone.wav\", which is missing"},
        {R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": "notes.txt"}]})",
         "\"notes.txt\", which cannot be played"},
        {R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": "coin.wav", "loop": 1}]})",
         "\"loop\""},
        {R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": "coin.wav",
             "parameters": [{"name": "a", "minimum": 2, "maximum": 1}]}]})",
         "parameter 0 has a range"},
        {R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": "coin.wav",
             "parameters": [{"name": "a", "controls": "reverb"}]}]})",
         "parameter 0 controls neither"},
        {R"({"strings": {"event:/Coin": 7}})", "\"event:/Coin\" without a GUID"},
    };
    for (const Case& c : cases) {
        folder.data.AddFile("SoundBanks/Bad.bank", c.text);
        SoundSystem system(platform::CreateSilentOutput());
        std::string error;
        EXPECT_EQ(system.LoadBankFile(folder.BankPath("Bad.bank"), &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
    }
    SoundSystem system(platform::CreateSilentOutput());
    std::string error;
    EXPECT_EQ(system.LoadBankFile(folder.BankPath("Missing.bank"), &error), nullptr);
    EXPECT_EQ(error, "cannot be opened");
}

TEST(SoundInstance, CallsChangeTheRecordAtOnceAndReachTheOutputAtTheUpdate) {
    Recorded r({{"Coin", "coin.wav"}});
    const platform::InstanceId coin = r.Instance("event:/Coin");
    ASSERT_NE(coin, 0u);
    EXPECT_EQ(r.system.GetPlaybackState(coin), PlaybackState::Stopped);
    r.system.Start(coin);
    EXPECT_EQ(r.system.GetPlaybackState(coin), PlaybackState::Starting);
    EXPECT_TRUE(r.output->voices.empty());
    r.system.Update();
    EXPECT_EQ(r.system.GetPlaybackState(coin), PlaybackState::Playing);
    ASSERT_EQ(r.output->voices.size(), 1u);

    // A start and a stop in one frame are never heard.
    r.system.Stop(coin);
    r.system.Start(coin);
    r.system.Stop(coin);
    r.system.Update();
    EXPECT_EQ(r.output->voices.size(), 1u);
    EXPECT_TRUE(r.output->voices[0].stopped);

    // Starting a playing instance starts it over.
    r.system.Start(coin);
    r.system.Update();
    r.system.Start(coin);
    r.system.Update();
    ASSERT_EQ(r.output->voices.size(), 3u);
    EXPECT_TRUE(r.output->voices[1].stopped);
    r.output->voices[2].finished = true;
    r.system.Update();
    EXPECT_EQ(r.system.GetPlaybackState(coin), PlaybackState::Stopped);
    EXPECT_TRUE(r.output->voices[2].stopped);
}

TEST(SoundInstance, BadPitchAndVolumeAreIgnoredAndParametersKeepToTheirRange) {
    Recorded r(
        {{"Engine", "engine.wav", 0.05, false,
          R"([{"name": "rpm", "minimum": 0.5, "maximum": 2, "default": 1, "controls": "pitch"},
                     {"name": "load", "maximum": 1, "default": 1, "controls": "volume"}])"}});
    const platform::InstanceId engine = r.Instance("event:/Engine");
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {-1.0f, nan, infinity, -infinity}) {
        r.system.SetPitch(engine, 1.5f);
        r.system.SetVolume(engine, 0.25f);
        r.system.SetPitch(engine, bad);
        r.system.SetVolume(engine, bad);
        EXPECT_EQ(r.system.GetPitch(engine), 1.5f) << bad;
        EXPECT_EQ(r.system.GetVolume(engine), 0.25f) << bad;
    }
    struct Case {
        float set;
        float kept;
    };
    for (const Case& c : {Case{0.75f, 0.75f}, Case{7.0f, 2.0f}, Case{-3.0f, 0.5f},
                          Case{infinity, 2.0f}, Case{nan, 2.0f}}) {
        r.system.SetParameterValue(engine, "rpm", c.set);
        EXPECT_EQ(r.system.GetParameterValue(engine, "rpm"), c.kept) << c.set;
    }
    r.system.SetParameterValue(engine, "nothing", 1.0f);
    EXPECT_EQ(r.system.GetParameterValue(engine, "nothing"), 0.0f);
    EXPECT_EQ(r.system.GetParameterValue(engine, "load"), 1.0f);

    // The parameters scale what the voice is given.
    r.system.SetParameterValue(engine, "load", 0.5f);
    r.system.Start(engine);
    r.system.Update();
    ASSERT_EQ(r.output->voices.size(), 1u);
    EXPECT_FLOAT_EQ(r.output->voices[0].settings.pitch, 3.0f);
    EXPECT_FLOAT_EQ(r.output->voices[0].settings.gain, 0.125f);
}

TEST(SoundInstance, ShortFilesAreDecodedOnceAndSharedAndLongOnesStream) {
    Recorded r({{"A", "tone.wav"}, {"B", "tone.wav"}, {"Long", "long.wav", 1.0}},
               {.streamAboveBytes = 4000});
    for (const char* path : {"event:/A", "event:/B", "event:/A", "event:/Long"})
        r.system.Start(r.Instance(path));
    r.system.Update();
    ASSERT_EQ(r.output->voices.size(), 4u);
    std::vector<std::shared_ptr<const platform::DecodedSound>> tones;
    for (const RecordingOutput::Voice& voice : r.output->voices) {
        if (voice.source.path.ends_with("long.wav"))
            EXPECT_FALSE(voice.source.decoded);
        else
            tones.push_back(voice.source.decoded);
    }
    ASSERT_EQ(tones.size(), 3u);
    ASSERT_TRUE(tones[0]);
    EXPECT_EQ(tones[0]->format.frames, 1102);
    EXPECT_EQ(tones[1], tones[0]);
    EXPECT_EQ(tones[2], tones[0]);
}

TEST(SoundInstance, AReleasedInstanceGoesOnceStoppedAndALoopingOneEndsItsPass) {
    Recorded r({{"Loop", "loop.wav", 0.05, true}, {"Coin", "coin.wav"}});
    const platform::InstanceId loop = r.Instance("event:/Loop");
    const platform::InstanceId idle = r.Instance("event:/Coin");
    r.system.Start(loop);
    r.system.Update();
    EXPECT_TRUE(r.output->voices[0].settings.loop);
    r.system.Release(loop);
    r.system.Release(idle);
    r.system.Update();
    // The stopped one goes at once; the looping one plays its pass out.
    EXPECT_FALSE(r.system.IsValid(idle));
    EXPECT_TRUE(r.system.IsValid(loop));
    EXPECT_FALSE(r.output->voices[0].settings.loop);
    r.output->voices[0].finished = true;
    r.system.Update();
    EXPECT_FALSE(r.system.IsValid(loop));
    EXPECT_EQ(r.system.InstanceCount(), 0u);
    // Calls on instances that are gone do nothing.
    r.system.Start(loop);
    r.system.SetPitch(0, 2.0f);
    r.system.Update();
    EXPECT_EQ(r.output->voices.size(), 1u);
    EXPECT_EQ(r.system.GetPlaybackState(loop), PlaybackState::Stopped);
}

TEST(SoundDevice, SoundsPlayToTheirEndLoopAndStreamOnOpenAl) {
    OnDevice d({{"Short", "short.wav", 0.05},
                {"Loop", "loop.flac", 0.05, true},
                {"Long", "long.ogg", 0.3},
                {"LongLoop", "longloop.wav", 1.0, true}},
               {.streamAboveBytes = 4000});
    const platform::InstanceId once = d.Instance("event:/Short");
    const platform::InstanceId loop = d.Instance("event:/Loop");
    const platform::InstanceId streamed = d.Instance("event:/Long");
    const platform::InstanceId streamedLoop = d.Instance("event:/LongLoop");
    for (platform::InstanceId each : {once, loop, streamed, streamedLoop})
        d.system.Start(each);
    const auto stopped = [&](platform::InstanceId each) {
        return d.system.GetPlaybackState(each) == PlaybackState::Stopped;
    };
    EXPECT_TRUE(UpdateUntil(d.system, [&] { return stopped(once) && stopped(streamed); }));
    EXPECT_EQ(d.system.GetPlaybackState(loop), PlaybackState::Playing);
    // Released, the looping ones end their pass and go: the streamed one
    // within its one second.
    d.system.Release(loop);
    d.system.Release(streamedLoop);
    EXPECT_TRUE(UpdateUntil(d.system, [&] { return d.system.InstanceCount() == 2; }));
    EXPECT_EQ(d.system.GetPlaybackState(once), PlaybackState::Stopped);
}

TEST(SoundDevice, TheMasterPauseHoldsEverySoundUntilResumed) {
    OnDevice d({{"Short", "short.wav", 0.05}});
    const platform::InstanceId once = d.Instance("event:/Short");
    d.system.SetMasterPaused(true);
    d.system.Start(once);
    // Five times the sound's length.
    const bool ended = UpdateUntil(
        d.system, [&] { return d.system.GetPlaybackState(once) == PlaybackState::Stopped; },
        std::chrono::milliseconds(250));
    EXPECT_FALSE(ended);
    d.system.SetMasterPaused(false);
    EXPECT_TRUE(UpdateUntil(
        d.system, [&] { return d.system.GetPlaybackState(once) == PlaybackState::Stopped; }));
}

} // namespace
} // namespace Trel
