/*
 * Tests the platform sound layer: loading banks and the reasons a bank is refused, the life of an
 * instance from start to release, how volume, pitch and parameters become the level a voice is
 * given, how voices are shared out when they run short, and how OpenAL Soft's device plays and
 * places its threads. Banked writes a bank folder, builds a SoundSystem on a given output and
 * loads both banks, so Instance can turn an "event:/" path into a new instance id. Recorded puts a
 * RecordingOutput under it and keeps the Record that output fills, and OnDevice puts the real
 * device under it. Calls on the system change its own state at once, but they reach the output
 * only at the next Update, so most tests call Update before reading the record.
 */
#include "audio/sound_manager.h"
#include "platform/affinity.h"
#include "platform/sound_system.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sched.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Trel {
namespace {

using platform::PlaybackState;
using platform::SoundSystem;
using testing::RecordingOutput;
using testing::SoundBankFolder;
using testing::UpdateUntil;

// A system on a bank of the events, mixing into the output.
struct Banked {
    // Errors from either load fail the test through EXPECT but still let the object be built, so a
    // broken bank shows up as failed lookups later in the test.
    Banked(std::unique_ptr<platform::AudioOutput> output,
           std::initializer_list<SoundBankFolder::Event> events, platform::SoundSettings settings)
        : folder(events), system(std::move(output), settings) {
        std::string error;
        // The strings bank maps "event:/" paths to GUIDs; without it LookupId finds nothing and
        // Instance returns 0.
        EXPECT_TRUE(system.LoadBankFile(folder.BankPath("Master Bank.bank"), &error)) << error;
        EXPECT_TRUE(system.LoadBankFile(folder.BankPath("Master Bank.strings.bank"), &error))
            << error;
    }

    // Returns 0 when the path is not in the strings bank; tests that need a real instance check
    // for that value.
    platform::InstanceId Instance(const std::string& path) {
        const std::optional<platform::Guid> id = system.LookupId(path);
        return id ? system.CreateInstance(system.GetEventById(*id)) : 0;
    }

    // Members are built in the order they are declared and destroyed in reverse, so the system
    // goes before the folder whose files its banks name.
    SoundBankFolder folder;
    SoundSystem system;
};

// One whose output records what it was asked.
struct Recorded : Banked {
    // The same Record is handed to the output and kept here, so the test reads what the output was
    // asked and can set finished or voiceLimit. Passing a record in lets a test set voiceLimit
    // before the system exists.
    explicit Recorded(std::initializer_list<SoundBankFolder::Event> events,
                      platform::SoundSettings settings = {},
                      std::shared_ptr<RecordingOutput::Record> record =
                          std::make_shared<RecordingOutput::Record>())
        : Banked(std::make_unique<RecordingOutput>(record), events, settings), output(record) {}

    // This is the record the output writes to, not the output itself; it outlives the output,
    // whose destructor marks it closed.
    std::shared_ptr<RecordingOutput::Record> output;
};

// OpenAL Soft's device (the null one in the tests' environment).
std::unique_ptr<platform::AudioOutput> DeviceOutput() {
    // With no device this records a failure and falls back to a silent output, so the rest of the
    // test still runs on a working system.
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

// The fixture numbers GUIDs in event order, so "Music/Theme", given first, gets the one ending in
// 1.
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
    // 22050 is WriteTone's default rate, which SoundBankFolder uses for every file it writes.
    EXPECT_EQ(theme->source.format.sampleRate, 22050);
    ASSERT_EQ(theme->parameters.size(), 1u);
    EXPECT_EQ(theme->parameters[0].name, "intensity");
    EXPECT_EQ(theme->parameters[0].minimum, -1.0f);
    EXPECT_EQ(theme->parameters[0].maximum, 2.0f);
    // A default outside the range is brought into it.
    EXPECT_EQ(theme->parameters[0].defaultValue, 2.0f);
    // An event whose bank entry says "loop": false reads back as not looping.
    EXPECT_FALSE(r.system.GetEventById(*r.system.LookupId("event:/Coin"))->loop);
    EXPECT_FALSE(r.system.LookupId("event:/Nothing"));
    // The fixture made only two events, so no event has the GUID ending in ff.
    EXPECT_FALSE(
        r.system.GetEventById(*platform::Guid::Parse("{00000000-0000-0000-0000-0000000000ff}")));
}

TEST(SoundBank, ABankThatIsNotValidIsRefusedWithItsReason) {
    // coin.wav and whole.ogg are real tones the cases below point to; notes.txt is a file in the
    // folder that is not audio.
    SoundBankFolder folder({{"Coin", "coin.wav"}, {"Whole", "whole.ogg"}});
    folder.data.AddFile("SoundBanks/notes.txt", "not audio");
    // Its first page alone: the Vorbis headers end halfway.
    std::ifstream ogg(folder.Folder() / "whole.ogg", std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(ogg), std::istreambuf_iterator<char>()};
    folder.data.AddFile("SoundBanks/cut.ogg", whole.substr(0, 58));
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
        {R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}", "file": "cut.ogg"}]})",
         "\"cut.ogg\", which cannot be played"},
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
    // Every case rewrites the same Bad.bank and loads it into a fresh system, so no bank from an
    // earlier case can be found. The reason only has to appear somewhere in the error text.
    for (const Case& c : cases) {
        folder.data.AddFile("SoundBanks/Bad.bank", c.text);
        SoundSystem system(platform::CreateSilentOutput());
        std::string error;
        EXPECT_EQ(system.LoadBankFile(folder.BankPath("Bad.bank"), &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
    }
    SoundSystem system(platform::CreateSilentOutput());
    std::string error;
    // A bank file that does not exist gives this exact message, not a substring match.
    EXPECT_EQ(system.LoadBankFile(folder.BankPath("Missing.bank"), &error), nullptr);
    EXPECT_EQ(error, "cannot be opened");
}

// Start only marks the instance Starting; the voice is asked for at the next Update.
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
    // Setting finished by hand stands for the output reaching the end of the sound; at the next
    // Update the instance turns Stopped and its voice is stopped.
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
    // Pitch and volume are set to good values again on each round, so every bad value is checked
    // against a known earlier one.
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
    // rpm is kept in [0.5, 2]: 7 and infinity go to 2, -3 goes to 0.5, and NaN is also kept at 2.
    for (const Case& c : {Case{0.75f, 0.75f}, Case{7.0f, 2.0f}, Case{-3.0f, 0.5f},
                          Case{infinity, 2.0f}, Case{nan, 2.0f}}) {
        r.system.SetParameterValue(engine, "rpm", c.set);
        EXPECT_EQ(r.system.GetParameterValue(engine, "rpm"), c.kept) << c.set;
    }
    // A name the event does not have changes nothing, and reading it gives 0.
    r.system.SetParameterValue(engine, "nothing", 1.0f);
    EXPECT_EQ(r.system.GetParameterValue(engine, "nothing"), 0.0f);
    // load has no minimum in the bank, and its default of 1 is what is read back.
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
    // At 22050 Hz in 16-bit mono, tone.wav holds 1102 frames, that is 2204 bytes of samples, and
    // long.wav holds 22050 frames, 44100 bytes, on either side of the 4000-byte limit.
    Recorded r({{"A", "tone.wav"}, {"B", "tone.wav"}, {"Long", "long.wav", 1.0}},
               {.streamAboveBytes = 4000});
    // A is started twice, making two instances; A and B name the same file, so all three short
    // voices should point to one decoded sound.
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
    // 0.05 s × 22050 = 1102.5, which WriteTone truncates to 1102 frames.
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
    // The looping event's voice is asked to loop.
    EXPECT_TRUE(r.output->voices[0].settings.loop);
    r.system.Release(loop);
    r.system.Release(idle);
    r.system.Update();
    // The stopped one goes at once; the looping one plays its pass out.
    EXPECT_FALSE(r.system.IsValid(idle));
    EXPECT_TRUE(r.system.IsValid(loop));
    // Releasing the looping instance clears the loop flag on its voice, so the pass in progress is
    // its last.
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

TEST(SoundInstance, AReleasedPausedInstanceStopsAndGoesAtTheNextUpdate) {
    Recorded r({{"Loop", "loop.wav", 0.05, true}});
    const platform::InstanceId loop = r.Instance("event:/Loop");
    r.system.Start(loop);
    r.system.SetPaused(loop, true);
    r.system.Update();
    ASSERT_EQ(r.output->voices.size(), 1u);
    // The pause set before the first Update reaches the voice in the same settings as the start.
    EXPECT_TRUE(r.output->voices[0].settings.paused);
    r.system.Release(loop);
    // A paused instance turns Stopped at the release itself, and its voice is stopped and the
    // instance freed at the next Update.
    EXPECT_EQ(r.system.GetPlaybackState(loop), PlaybackState::Stopped);
    r.system.Update();
    EXPECT_TRUE(r.output->voices[0].stopped);
    EXPECT_EQ(r.system.InstanceCount(), 0u);
}

TEST(SoundInstance, ReleasingAllInstancesOfAnEventStopsAndFreesThemAtOnce) {
    Recorded r({{"Loop", "loop.wav", 0.05, true}, {"Coin", "coin.wav"}});
    const platform::InstanceId playing = r.Instance("event:/Loop");
    const platform::InstanceId paused = r.Instance("event:/Loop");
    const platform::InstanceId other = r.Instance("event:/Coin");
    for (platform::InstanceId each : {playing, paused, other})
        r.system.Start(each);
    r.system.SetPaused(paused, true);
    r.system.Update();
    ASSERT_EQ(r.output->voices.size(), 3u);
    // This happens without an Update: both Loop instances, the paused one too, are stopped and
    // freed at once, and the Coin instance is left alone.
    r.system.ReleaseAllInstances(r.system.GetEventById(*r.system.LookupId("event:/Loop")));
    for (const RecordingOutput::Voice& voice : r.output->voices)
        EXPECT_EQ(voice.stopped, voice.source.path.ends_with("loop.wav")) << voice.source.path;
    EXPECT_EQ(r.system.InstanceCount(), 1u);
    EXPECT_TRUE(r.system.IsValid(other));
}

TEST(SoundInstance, WhenVoicesRunOutTheOldestReleasedInstanceGivesUpItsOwn) {
    auto record = std::make_shared<RecordingOutput::Record>();
    // The limit is set before the system is built, so every Play call made by this system sees it.
    record->voiceLimit = 2;
    Recorded r({{"Loop", "loop.wav", 0.05, true}}, {}, record);
    // Released while playing at a pitch of nothing: their pass never ends.
    const platform::InstanceId first = r.Instance("event:/Loop");
    const platform::InstanceId second = r.Instance("event:/Loop");
    // One at a time, so that their voices come in this order.
    for (platform::InstanceId each : {first, second}) {
        r.system.SetPitch(each, 0.0f);
        r.system.Start(each);
        r.system.Update();
    }
    r.system.Release(first);
    r.system.Release(second);
    r.system.Update();
    ASSERT_EQ(r.system.InstanceCount(), 2u);

    // The output has no voice to spare: playing a fresh instance takes the voice of the oldest
    // released instance, voice 0 of first, while second keeps voice 1.
    const platform::InstanceId fresh = r.Instance("event:/Loop");
    r.system.Start(fresh);
    r.system.Update();
    EXPECT_EQ(r.system.GetPlaybackState(fresh), PlaybackState::Playing);
    EXPECT_TRUE(r.output->voices[0].stopped);
    EXPECT_FALSE(r.output->voices[1].stopped);
    // first, having lost its voice, is freed at this later Update.
    r.system.Update();
    EXPECT_FALSE(r.system.IsValid(first));

    // Instances nobody released keep theirs: the start finds no voice.
    r.system.Release(second);
    r.system.Update();
    // After second is released again and updated, the two live voices belong to second and fresh.
    // kept takes second's voice, since second is the only released one; refused then finds only
    // fresh and kept, neither released, so it gets no voice and stays Stopped.
    const platform::InstanceId kept = r.Instance("event:/Loop");
    const platform::InstanceId refused = r.Instance("event:/Loop");
    r.system.Start(kept);
    r.system.Update();
    r.system.Start(refused);
    r.system.Update();
    EXPECT_EQ(r.system.GetPlaybackState(kept), PlaybackState::Playing);
    EXPECT_EQ(r.system.GetPlaybackState(fresh), PlaybackState::Playing);
    EXPECT_EQ(r.system.GetPlaybackState(refused), PlaybackState::Stopped);
}

TEST(SoundInstance, WhatAVoiceIsGivenIsAlwaysALevelItTakes) {
    const float huge = std::numeric_limits<float>::max();
    // "boost" and "speed" scale a level past what a float holds; "gain" may
    // go below nothing.
    Recorded r({{"Engine", "engine.wav", 0.05, false,
                 R"([{"name": "boost", "maximum": 1e30, "default": 1, "controls": "volume"},
                     {"name": "gain", "minimum": -2, "maximum": 1, "default": 1,
                      "controls": "volume"},
                     {"name": "speed", "maximum": 1e30, "default": 1, "controls": "pitch"}])"}});
    struct Case {
        const char* what;
        float volume, pitch, boost, gain, speed;
        float voiceGain, voicePitch;
    };
    // Worked cases: gain -2 gives a level below nothing, kept at 0; 1e38 × 1e30 overflows and is
    // held at the largest float; that overflow times a gain of 0 must still give 0 and not NaN; -0
    // must come out without its sign; and 1e-38 is kept as it is.
    const Case cases[] = {
        {"plain", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {"negative", 1.0f, 1.0f, 1.0f, -2.0f, 1.0f, 0.0f, 1.0f},
        {"overflowing", 1e38f, 1e38f, 1e30f, 1.0f, 1e30f, huge, huge},
        {"overflowing, then times nothing", 1e38f, 1.0f, 1e30f, 0.0f, 1.0f, 0.0f, 1.0f},
        {"-0 and 1e-38", -0.0f, 1e-38f, 1.0f, 1.0f, 1.0f, 0.0f, 1e-38f},
    };
    for (const Case& c : cases) {
        // A new instance per case, released at the end, so voices.back() is always the voice of
        // this case.
        const platform::InstanceId engine = r.Instance("event:/Engine");
        r.system.SetVolume(engine, c.volume);
        r.system.SetPitch(engine, c.pitch);
        r.system.SetParameterValue(engine, "boost", c.boost);
        r.system.SetParameterValue(engine, "gain", c.gain);
        r.system.SetParameterValue(engine, "speed", c.speed);
        r.system.Start(engine);
        r.system.Update();
        const platform::VoiceSettings& heard = r.output->voices.back().settings;
        EXPECT_EQ(heard.gain, c.voiceGain) << c.what;
        EXPECT_EQ(heard.pitch, c.voicePitch) << c.what;
        EXPECT_FALSE(std::signbit(heard.gain)) << c.what;
        r.system.Release(engine);
    }
}

TEST(SoundDevice, SoundsPlayToTheirEndLoopAndStreamOnOpenAl) {
    // With the 4000-byte limit the two 0.05 s sounds are decoded and the 0.3 s and 1 s ones
    // stream, so looping and ending are checked on both paths.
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
    // The looping decoded sound is still going after the short one and the 0.3 s stream have
    // ended.
    EXPECT_EQ(d.system.GetPlaybackState(loop), PlaybackState::Playing);
    // Released, the looping ones end their pass and go: the streamed one
    // within its one second.
    d.system.Release(loop);
    d.system.Release(streamedLoop);
    // Two instances left means both released loops are freed; the two that ended on their own are
    // stopped but never released, so they stay.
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

// Reads the ids of the process's threads from the Linux /proc file system.
std::set<pid_t> Threads() {
    std::set<pid_t> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(std::stoi(entry.path().filename().string()));
    return threads;
}

// How many processors a thread may run on (0: the calling thread). The
// process was started on processorsAtStart, read before any test: a game run
// in it pins the main thread, and a test thread started from there inherits
// the pin.
int ProcessorsOf(pid_t thread) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A thread that has already exited makes sched_getaffinity fail; it then counts as 0, which
    // the caller skips.
    return sched_getaffinity(thread, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}
// Built during static initialization, so it is read before any test pins a thread.
const int processorsAtStart = ProcessorsOf(0);

// How many processors each thread started since `before` may run on, once
// each may run on every processor the process started on. The thread that
// opened a device early may still be on its way out when it is listed,
// with the pin it inherited; the time only guards against threads that stay
// pinned.
std::vector<int> ProcessorsOfThreadsSince(const std::set<pid_t>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::vector<int> counts;
        for (const pid_t thread : Threads()) {
            // Threads listed in before give 0 and are skipped, so only threads started since then
            // are counted.
            const int processors = before.count(thread) ? 0 : ProcessorsOf(thread);
            if (processors > 0)
                counts.push_back(processors);
        }
        const bool free = std::all_of(counts.begin(), counts.end(), [](int processors) {
            return processors == processorsAtStart;
        });
        // After the deadline the counts are returned as they are, still pinned ones included, so
        // the test's checks report them.
        if (free || std::chrono::steady_clock::now() >= deadline)
            return counts;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The device mixes on threads free of the game's main thread, which is
// pinned to one processor and would otherwise share it with them, every
// frame; a thread inherits its creator's mask, and the device starts its
// mixing thread anew at every resume after a master pause. Opened early, on
// a thread the pinned main thread starts (every game after the first in a
// process), the device is as free; and the thread that opened or resumed it
// keeps its pin.
TEST(SoundDevice, ItsThreadsRunOnEveryProcessorOpenedOrResumedFromThePinnedThread) {
    if (processorsAtStart < 2)
        GTEST_SKIP() << "one processor: no other to run on";
    for (const bool early : {false, true}) {
        std::vector<int> opened, resumed;
        int callerAfterOpening = 0, callerAfterResuming = 0;
        // The pin stays with a thread of the test's own.
        std::thread pinned([&] {
            platform::PinToFirstProcessor();
            std::set<pid_t> before = Threads();
            if (early)
                SoundManager::OpenDefaultSystemEarly();
            const std::unique_ptr<SoundSystem> system = SoundManager::DefaultSystem();
            opened = ProcessorsOfThreadsSince(before);
            callerAfterOpening = ProcessorsOf(0);
            system->SetMasterPaused(true);
            system->Update();
            // The list is taken after the pause, so only threads the resume itself starts are
            // counted.
            before = Threads();
            system->SetMasterPaused(false);
            system->Update();
            resumed = ProcessorsOfThreadsSince(before);
            callerAfterResuming = ProcessorsOf(0);
        });
        // The results are captured by reference and read only after the join.
        pinned.join();
        const char* how = early ? "opened early" : "opened";
        // Without these checks an empty list would pass, since all_of holds on an empty range and
        // the loop below would check nothing.
        ASSERT_FALSE(opened.empty()) << how << ": no thread started";
        for (const int processors : opened)
            EXPECT_EQ(processors, processorsAtStart) << how;
        ASSERT_FALSE(resumed.empty()) << how << ": the resume started no thread";
        for (const int processors : resumed)
            EXPECT_EQ(processors, processorsAtStart) << how << ", then resumed";
        // The pinned thread must still be on one processor, the one PinToFirstProcessor gave it.
        EXPECT_EQ(callerAfterOpening, 1) << how << ": the opening thread lost its pin";
        EXPECT_EQ(callerAfterResuming, 1) << how << ": the resuming thread lost its pin";
    }
}

} // namespace
} // namespace Trel
