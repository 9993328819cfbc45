/*
 * Tests SoundEmitter components and the SoundManager under them against a real sound layer with a
 * silent output, loading a generated bank folder in SetUp. Each test makes emitters with Make and
 * changes them through their fields or through script calls made with Run. It then advances with
 * Frame, which runs the emitters' UpdateAll before the manager's Update, and reads the instances'
 * state back through Layer(). The static music and sound-effect switches and the game's timeScale
 * are shared by every emitter, so SetUp and TearDown reset them. The last two tests build their
 * own SoundManager on a TestGame, one with no sound system and one with a bank that fails to load.
 */
#include "audio/sound_emitter.h"
#include "audio/sound_manager.h"
#include "core/entity.h"
#include "core/space.h"
#include "event_fixture.h"
#include "graphics/window.h"
#include "platform/null/null_window.h"
#include "recording_console.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace Trel {
namespace {

using platform::PlaybackState;

// Emitters of the space "main" on a sound manager of OpenAL Soft's null
// device, with a bank of 50 ms tones: "event:/Coin", the looping
// "event:/Loop" and "event:/Engine" with the parameters "rpm" and "load".
struct SoundWorld : testing::EventWorld {
    // The type is registered before the base SetUp so that "SoundEmitter" exists when the world is
    // built; the asserts then require both of the folder's banks to have loaded.
    void SetUp() override {
        SoundEmitter::RegisterType();
        EventWorld::SetUp();
        // The switches are static and outlive a test, so each test starts with both on and time
        // running at normal speed.
        SoundEmitter::playMusic = true;
        SoundEmitter::playSoundEffects = true;
        t.game->timeScale = 1.0f;
        ASSERT_TRUE(bankFolder.LoadInto(*t.game));
        ASSERT_EQ(t.game->sound->banks.size(), 2u);
    }

    void TearDown() override {
        EventWorld::TearDown();
        // These are reset after the base teardown as well, so a test that switched something off
        // or changed the time scale leaves nothing behind for the next one.
        SoundEmitter::playMusic = true;
        SoundEmitter::playSoundEffects = true;
        t.game->timeScale = 1.0f;
    }

    // The cue is written before InitializeComponents, and nothing loads until the next UpdateAll.
    // Without a name, every emitter is called "Player", and emitters named alike share one event.
    SoundEmitter& Make(const std::string& cue, const std::string& name = "Player") {
        Entity& entity = *space->CreateEntity(name).Get();
        entity.AddComponent("SoundEmitter")->SetString("soundCue", cue);
        entity.InitializeComponents();
        return EmitterOf(entity);
    }

    // The entity must hold a SoundEmitter component; the result of GetComponent is dereferenced
    // without a check.
    static SoundEmitter& EmitterOf(Entity& entity) {
        return static_cast<SoundEmitter&>(*entity.GetComponent("SoundEmitter").Get());
    }

    // One frame: the emitters, then the sound layer.
    void Frame() {
        SoundEmitter::UpdateAll(0.016f);
        t.game->sound->Update();
    }

    platform::SoundSystem& Layer() { return *t.game->sound->studioSystem; }
    PlaybackState StateOf(const SoundEmitter& emitter) {
        // handle must already be set, so this works only after a Frame has loaded the cue.
        return Layer().GetPlaybackState(emitter.handle->instance);
    }
    // Frames until the emitter's instance is in the state, as long as the
    // device's real time takes.
    bool FramesUntil(const SoundEmitter& emitter, PlaybackState state) {
        // On each pass the predicate also runs the emitters' update, so their logic, looping
        // restarts included, keeps going while the wait lasts.
        return testing::UpdateUntil(Layer(), [&] {
            SoundEmitter::UpdateAll(0.016f);
            return StateOf(emitter) == state;
        });
    }

    // Each entry gives an event name and its audio file, and may add its length in seconds,
    // whether it loops, and its parameters as JSON. "rpm" has a maximum of 2 and a default of 1.5,
    // while "load" has a maximum of 1 and no default.
    testing::SoundBankFolder bankFolder{
        {"Coin", "coin.wav"},
        {"Loop", "loop.wav", 0.05, true},
        {"Engine", "engine.ogg", 0.05, false,
         R"([{"name": "rpm", "maximum": 2, "default": 1.5}, {"name": "load", "maximum": 1}])"},
    };
};

TEST_F(SoundWorld, AWrittenCueLoadsANewInstanceAndReadsAsTheMarker) {
    SoundEmitter& emitter = Make("event:/Coin");
    // Make leaves the cue unloaded, so there is no handle before the first Frame.
    EXPECT_EQ(emitter.handle, nullptr);
    Frame();
    ASSERT_NE(emitter.handle, nullptr);
    // Once loaded, the field reads "SoundEmitter" from both C++ and script, so any later write,
    // even of the same path, counts as a new cue.
    EXPECT_EQ(emitter.soundCue, "SoundEmitter");
    EXPECT_EQ(Run("Trel.FindEntityByID(0).SoundEmitter.soundCue"), "SoundEmitter");
    const platform::InstanceId first = emitter.handle->instance;
    ASSERT_TRUE(Layer().IsValid(first));
    // The device holds still until the release below: the 50 ms sound must
    // not end however long a loaded machine takes over the steps between.
    Layer().SetMasterPaused(true);
    // With looping off, startPlaying is a one-time request that the next frame carries out.
    emitter.startPlaying = true;
    Frame();
    EXPECT_EQ(StateOf(emitter), PlaybackState::Playing);

    // Nothing loads again until a path is written, the same one too; the
    // playing instance is released and plays to its end.
    Frame();
    // With no path written, the second frame keeps the same instance.
    EXPECT_EQ(emitter.handle->instance, first);
    Run("Trel.FindEntityByID(0).SoundEmitter.soundCue = 'event:/Coin'");
    Frame();
    const platform::InstanceId second = emitter.handle->instance;
    EXPECT_NE(second, first);
    // The first instance is still playing while the device is paused, so loading the second
    // released it without stopping it. Unpaused, it plays to its end and becomes invalid.
    EXPECT_EQ(Layer().GetPlaybackState(first), PlaybackState::Playing);
    Layer().SetMasterPaused(false);
    EXPECT_TRUE(testing::UpdateUntil(Layer(), [&] { return !Layer().IsValid(first); }));
    EXPECT_TRUE(Layer().IsValid(second));
}

TEST_F(SoundWorld, StartPlayingPlaysOnceOrKeepsALoopingRequestUntilWithdrawn) {
    struct Case {
        bool startPlaying;
        bool looping;
        bool readsAfterwards;
        PlaybackState state;
    };
    // Only startPlaying together with looping keeps the flag set after the frame; looping alone
    // plays nothing.
    const Case cases[] = {
        {false, false, false, PlaybackState::Stopped},
        {true, false, false, PlaybackState::Playing},
        {false, true, false, PlaybackState::Stopped},
        {true, true, true, PlaybackState::Playing},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets its own entity name, so the emitters never share an event; the fourth
        // one, "entity3", is looked up again below.
        SoundEmitter& emitter = Make("event:/Coin", "entity" + std::to_string(index++));
        emitter.startPlaying = c.startPlaying;
        emitter.looping = c.looping;
        Frame();
        EXPECT_EQ(emitter.startPlaying, c.readsAfterwards) << c.startPlaying << c.looping;
        EXPECT_EQ(StateOf(emitter), c.state) << c.startPlaying << c.looping;
    }
    // The looping request starts the 50 ms sound again once it has ended,
    // then withdrawn, stops it at once.
    SoundEmitter& looping = EmitterOf(*space->FindEntityByName("entity3").Get());
    const platform::InstanceId instance = looping.handle->instance;
    // The wait runs on the device's time until the 50 ms play ends; the next Frame then sees the
    // request that was kept and plays the same instance again.
    EXPECT_TRUE(
        testing::UpdateUntil(Layer(), [&] { return StateOf(looping) == PlaybackState::Stopped; }));
    Frame();
    EXPECT_EQ(StateOf(looping), PlaybackState::Playing);
    EXPECT_EQ(looping.handle->instance, instance);
    // Withdrawing the request stops the looping instance on the next frame, without waiting for it
    // to end.
    looping.startPlaying = false;
    Frame();
    EXPECT_EQ(StateOf(looping), PlaybackState::Stopped);
}

TEST_F(SoundWorld, TheSwitchesStopMusicOrSoundEffectsForGood) {
    struct Case {
        bool isMusic;
        bool playMusic;
        bool playSoundEffects;
        bool plays;
    };
    // Music obeys only playMusic, and other emitters obey only playSoundEffects. A switched-off
    // emitter also loses its startPlaying request, which is why switching back on restarts
    // nothing.
    const Case cases[] = {
        {true, true, true, true},    {true, false, true, false},   {true, true, false, true},
        {false, true, true, true},   {false, false, true, true},   {false, true, false, false},
        {true, false, false, false}, {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.isMusic << c.playMusic << c.playSoundEffects);
        SoundEmitter& emitter = Make("event:/Loop");
        emitter.isMusic = c.isMusic;
        emitter.startPlaying = true;
        emitter.looping = true;
        Frame();
        ASSERT_EQ(StateOf(emitter), PlaybackState::Playing);
        SoundEmitter::playMusic = c.playMusic;
        SoundEmitter::playSoundEffects = c.playSoundEffects;
        Frame();
        EXPECT_EQ(StateOf(emitter), c.plays ? PlaybackState::Playing : PlaybackState::Stopped);
        EXPECT_EQ(emitter.startPlaying, c.plays);
        // Switched on again, nothing restarts by itself.
        SoundEmitter::playMusic = true;
        SoundEmitter::playSoundEffects = true;
        Frame();
        EXPECT_EQ(StateOf(emitter), c.plays ? PlaybackState::Playing : PlaybackState::Stopped);
        // The case's "Player" is destroyed, so the next Make's "Player" is the only one.
        space->FindEntityByName("Player").Get()->Destroy();
    }
}

TEST_F(SoundWorld, PitchFollowsTheTimeScaleWhenAffectedAndBadValuesAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float pitch;
        bool affected;
        float timeScale;
        float instancePitch;
    };
    // When affected, the pitch applied is pitch times timeScale, otherwise the pitch alone: 2 at
    // scale 0.5 gives 1, and 1.5 at scale 0 gives 0. A negative, NaN or infinite pitch, or a
    // negative time scale, is ignored, and the instance keeps the 2 from the case before.
    const Case cases[] = {
        {2.0f, true, 0.5f, 1.0f},   {2.0f, false, 0.5f, 2.0f}, {1.5f, true, 0.0f, 0.0f},
        {2.0f, true, 1.0f, 2.0f}, // each below keeps the pitch before it
        {-1.0f, false, 1.0f, 2.0f}, {nan, false, 1.0f, 2.0f},  {infinity, false, 1.0f, 2.0f},
        {2.0f, true, -1.0f, 2.0f},
    };
    SoundEmitter& emitter = Make("event:/Coin");
    for (const Case& c : cases) {
        emitter.pitch = c.pitch;
        emitter.affectedByTimeScale = c.affected;
        // Volume gets the same value in every case, so the check after the loop can show that it
        // ignores bad values too.
        emitter.volume = c.pitch;
        t.game->timeScale = c.timeScale;
        Frame();
        EXPECT_EQ(Layer().GetPitch(emitter.handle->instance), c.instancePitch)
            << c.pitch << " " << c.affected << " " << c.timeScale;
    }
    // The bad values never reached the volume either.
    EXPECT_EQ(Layer().GetVolume(emitter.handle->instance), 2.0f);

    // Extremes that are numbers still are.
    const Case extremes[] = {
        {1e38f, true, 10.0f, 2.0f}, // the product is past what a float holds
        {1e38f, false, 10.0f, 1e38f}, {1e-38f, true, 1.0f, 1e-38f},
        {-0.0f, false, 1.0f, 0.0f},   {2.0f, true, 1e-38f, 2.0f * 1e-38f},
    };
    // 1e38 times 10 overflows to infinity and is ignored like the bad inputs, keeping 2. An
    // unaffected 1e38 and a tiny 1e-38 pass through, -0 is not below zero and is accepted, and 2
    // times 1e-38 is kept as computed.
    for (const Case& c : extremes) {
        emitter.pitch = c.pitch;
        emitter.affectedByTimeScale = c.affected;
        t.game->timeScale = c.timeScale;
        Frame();
        EXPECT_EQ(Layer().GetPitch(emitter.handle->instance), c.instancePitch)
            << c.pitch << " " << c.affected << " " << c.timeScale;
    }
}

TEST_F(SoundWorld, AnEmitterPausesItsInstanceWhenAskedOrInAPausedSpace) {
    SoundEmitter& emitter = Make("event:/Loop");
    emitter.startPlaying = true;
    emitter.looping = true;
    const struct {
        bool pause;
        bool spacePaused;
    } steps[] = {{false, false}, {true, false}, {false, false}, {false, true}, {false, false}};
    // The instance is paused exactly while the emitter asks for it or its space is paused, and it
    // resumes as soon as neither holds.
    for (const auto& step : steps) {
        emitter.pause = step.pause;
        space->paused = step.spacePaused;
        Frame();
        EXPECT_EQ(Layer().GetPaused(emitter.handle->instance), step.pause || step.spacePaused);
    }
    // Initialising forgets a pause a level gave.
    emitter.pause = true;
    emitter.Initialize();
    EXPECT_FALSE(emitter.pause);
}

TEST_F(SoundWorld, APausedEmitterReCuedEveryFrameNeverUsesUpTheVoices) {
    // More frames than the device has voices: each load releases the
    // paused instance before it, which nothing could resume.
    SoundEmitter& held = Make("event:/Loop", "Held");
    held.startPlaying = true;
    held.looping = true;
    // The two-instance bound is checked on every frame, so growth would show on the frame where it
    // begins.
    for (int frame = 0; frame < 300; ++frame) {
        held.pause = true;
        held.soundCue = "event:/Loop";
        Frame();
        ASSERT_LE(Layer().InstanceCount(), 2u) << "frame " << frame;
    }
    EXPECT_TRUE(Layer().GetPaused(held.handle->instance));
    // A new emitter can still play afterwards, so no voice was left taken.
    SoundEmitter& fresh = Make("event:/Coin", "Fresh");
    fresh.startPlaying = true;
    Frame();
    EXPECT_EQ(StateOf(fresh), PlaybackState::Playing);

    // The end of the run frees what it released, the paused one too.
    SoundEmitter::ClearAll();
    // The emitters are cleared before the manager releases its events, the same order the
    // level-change test uses.
    t.game->sound->ReleaseAllEvents();
    EXPECT_EQ(Layer().InstanceCount(), 0u);
}

TEST_F(SoundWorld, WindowActivationPausesAllSoundOnceAndResumesIt) {
    Window window(std::make_unique<platform::NullWindow>());
    const auto activate = [&](bool active) {
        platform::WindowMessage message;
        message.kind = platform::WindowMessage::Kind::activate;
        message.active = active;
        // The message goes through the window procedure, as a platform activation would.
        Window::WndProc(window, message);
    };
    SoundEmitter& emitter = Make("event:/Coin");
    emitter.startPlaying = true;
    // Two deactivations in a row pause only once, so a single activation below is enough to
    // resume.
    activate(false);
    activate(false);
    Frame();
    EXPECT_TRUE(Layer().MasterPaused());
    // Five times the sound's length: paused, it does not end.
    EXPECT_FALSE(testing::UpdateUntil(
        Layer(), [&] { return StateOf(emitter) == PlaybackState::Stopped; },
        std::chrono::milliseconds(250)));
    activate(true);
    EXPECT_FALSE(Layer().MasterPaused());
    // Once resumed, the sound plays its remaining length and stops.
    EXPECT_TRUE(FramesUntil(emitter, PlaybackState::Stopped));

    // A script's pause ends when the window is activated again.
    Run("Trel.PauseAllSounds()");
    EXPECT_TRUE(t.game->sound->paused);
    // Activation also clears the manager's paused flag, even though it was a script that set it.
    activate(true);
    EXPECT_FALSE(t.game->sound->paused);
    EXPECT_FALSE(Layer().MasterPaused());
}

TEST_F(SoundWorld, ParametersAreSentByIndexFromTheNextUpdate) {
    SoundEmitter& emitter = Make("event:/Engine");
    Frame();
    // Each starts at its bank default (the minimum where it gives none).
    ASSERT_EQ(emitter.values, (std::vector<float>{1.5f, 0.0f}));
    EXPECT_EQ(Layer().GetParameterValue(emitter.handle->instance, "rpm"), 1.5f);
    // Indexes 5 and -1 are out of range and only warn. Index 1 sets load to 0.3, and index 0 asks
    // for 7, above rpm's maximum of 2. None of this reaches the instance before the next Frame.
    Run("var s = Trel.FindEntityByID(0).SoundEmitter; s.SetParameter(5, 0.3);"
        "s.SetParameter(-1, 0.3); s.SetParameter(1, 0.3); s.SetParameter(0, 7)");
    EXPECT_EQ(Layer().GetParameterValue(emitter.handle->instance, "load"), 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(Layer().GetParameterValue(emitter.handle->instance, "load"), 0.3f);
    // Kept to the parameter's range.
    EXPECT_EQ(Layer().GetParameterValue(emitter.handle->instance, "rpm"), 2.0f);
    // Values survive a load of another cue.
    emitter.soundCue = "event:/Coin";
    Frame();
    // Coin has no parameters, yet the emitter keeps both of its stored values.
    EXPECT_EQ(emitter.values.size(), 2u);
    EXPECT_FLOAT_EQ(emitter.values[1], 0.3f);
    // A component gone: nothing happens.
    Run("var s = Trel.FindEntityByID(0).SoundEmitter; Trel.FindEntityByID(0).Destroy();"
        "s.SetParameter(0, 1)");
}

TEST_F(SoundWorld, AnUnknownCueGivesAnInstanceLessHandleThatDoesNothing) {
    SoundEmitter& emitter = Make("event:/Nowhere");
    emitter.startPlaying = true;
    Frame();
    ASSERT_NE(emitter.handle, nullptr);
    // The instance id is 0, meaning the handle has no instance, while the manager still records
    // the event with a null description.
    EXPECT_EQ(emitter.handle->instance, 0u);
    EXPECT_EQ(emitter.soundCue, "SoundEmitter");
    EXPECT_EQ(t.game->sound->events.at("event:/Nowhere").description, nullptr);
    // Play and Stop on such a handle create no instance.
    emitter.Play();
    emitter.Stop();
    EXPECT_EQ(Layer().InstanceCount(), 0u);
}

TEST_F(SoundWorld, ACueNoBankHasAndAParameterTheEventLacksAreWarnedAbout) {
    const struct {
        const char* cue;
        int framesFirst;     // frames before the call
        const char* call;    // on the emitter's object `s`, or null
        const char* warning; // null: none
    } cases[] = {
        {"event:/Coni", 1, nullptr,
         " asks for the cue \"event:/Coni\", which no loaded bank has (searched "
         "SoundBanks/Master Bank.bank, SoundBanks/Master Bank.strings.bank); it stays silent."},
        {"event:/Coin", 1, nullptr, nullptr},
        {"event:/Engine", 1, "s.SetParameter(2, 1)",
         ": the event \"event:/Engine\" has no parameter 2; it has 2 (0 to 1)."},
        {"event:/Engine", 1, "s.SetParameter(-1, 1)",
         ": the event \"event:/Engine\" has no parameter -1; it has 2 (0 to 1)."},
        {"event:/Engine", 1, "s.SetParameter(1, 1)", nullptr},
        {"event:/Coin", 1, "s.SetParameter(0, 1)",
         ": the event \"event:/Coin\" has no parameter 0; it has none."},
        // Before the first update nothing is loaded.
        {"event:/Engine", 0, "s.SetParameter(0, 1)",
         ": no sound event is loaded yet (an emitter loads its \"soundCue\" at its next "
         "update), so parameter 0 is not set."},
    };
    // Each case holds only the end of its warning; the full message must appear once, led by the
    // entity's name, space and archetype, and it names SoundEmitter exactly once.
    testing::ConsoleCapture capture;
    capture.console.width = 0;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cue + std::string(" ") + (c.call ? c.call : ""));
        // Each its own entity: entities named alike would share one event.
        const std::string name = "E" + std::to_string(index++);
        SoundEmitter& emitter = Make(c.cue, name);
        Entity& owner = *emitter.owner.Get();
        // The archetype is set so that it appears in the entity's description within the warning.
        owner.archetype = "Bird";
        // The text is cleared after Make, so only what the frames and the call print is checked.
        capture.console.text.clear();
        for (int i = 0; i < c.framesFirst; ++i)
            Frame();
        const std::string call = c.call ? c.call : "";
        const std::string script =
            "var s = Trel.FindEntityByID(" + std::to_string(owner.id) + ").SoundEmitter;" + call;
        Run(script);
        const std::string& out = capture.console.text;
        if (!c.warning) {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_EQ(testing::Count(out, "SoundEmitter"), 1) << out;
        EXPECT_EQ(testing::Count(out, "Entity \"" + name +
                                          "\" in space \"main\" (archetype \"Bird\")" + c.warning),
                  1)
            << out;
        // Said once: the same mistake again prints nothing.
        capture.console.text.clear();
        Run(script);
        Frame();
        // out refers to the capture's text, so it now holds whatever the second run and frame
        // printed.
        EXPECT_EQ(out, "");
    }
    // A cue is looked up once a run, whoever asks for it.
    capture.console.text.clear();
    Make("event:/Coni", "Other");
    Frame();
    // A different entity asking for the same unknown cue prints nothing, because the first lookup
    // already recorded the miss.
    EXPECT_EQ(capture.console.text, "");
}

// Said once for each cue an emitter loads: the next may lack other parameters.
TEST_F(SoundWorld, AParameterWarningIsGivenAgainAfterANewCueLoads) {
    SoundEmitter& emitter = Make("event:/Coin");
    Frame();
    testing::ConsoleCapture capture;
    capture.console.width = 0;
    // Coin has no parameters, so index 3 warns, but only once across the two calls.
    emitter.SetParameter(3, 1);
    emitter.SetParameter(3, 1);
    EXPECT_EQ(testing::Count(capture.console.text, "has no parameter 3"), 1)
        << capture.console.text;
    emitter.soundCue = "event:/Engine";
    // Loading Engine starts a fresh once-only record, so the same index warns again, now listing
    // Engine's two parameters.
    Frame();
    capture.console.text.clear();
    emitter.SetParameter(3, 1);
    EXPECT_EQ(testing::Count(capture.console.text,
                             "the event \"event:/Engine\" has no parameter 3; it has 2"),
              1)
        << capture.console.text;
}

TEST_F(SoundWorld, EntitiesNamedAlikeDriveTheInstanceOfTheLaterLoad) {
    SoundEmitter& first = Make("event:/Coin", "Twin");
    first.startPlaying = true;
    // Held still, the 50 ms sound cannot end before the check, however slow.
    Layer().SetMasterPaused(true);
    Frame();
    const platform::InstanceId earlier = first.handle->instance;
    SoundEmitter& second = Make("event:/Loop", "Twin");
    Frame();
    // Same-named entities share one handle, and the second load replaces its instance.
    EXPECT_EQ(first.handle, second.handle);
    EXPECT_NE(first.handle->instance, earlier);
    // The earlier one is released, not stopped: it still plays.
    EXPECT_EQ(Layer().GetPlaybackState(earlier), PlaybackState::Playing);
}

TEST_F(SoundWorld, ALevelChangeReleasesTheEventsAndKeepsTheBanks) {
    SoundEmitter& emitter = Make("event:/Loop");
    emitter.startPlaying = true;
    emitter.looping = true;
    Frame();
    // The emitters drop their handles first; the manager then releases every event and instance
    // but keeps the loaded banks.
    SoundEmitter::ClearAll();
    t.game->sound->ReleaseAllEvents();
    EXPECT_TRUE(t.game->sound->events.empty());
    EXPECT_TRUE(t.game->sound->instances.empty());
    EXPECT_EQ(t.game->sound->banks.size(), 2u);
    EXPECT_EQ(Layer().InstanceCount(), 0u);
    // A cue loads again afterwards from the kept banks, giving a real instance with data.
    EventHandle* again = t.game->sound->CreateEventInstance("event:/Loop", "Player");
    ASSERT_NE(again->instance, 0u);
    EXPECT_NE(again->data, nullptr);
}

TEST(SoundManagerWithoutSystem, EveryOperationDoesNothing) {
    testing::TestGame t;
    // The factory returns no sound system, so Initialize fails and every later call must return
    // without effect, while CreateEventInstance still hands back a handle with instance 0.
    SoundManager sound([] { return nullptr; });
    EXPECT_FALSE(sound.Initialize());
    sound.LoadBank("Master Bank.bank");
    EventHandle* handle = sound.CreateEventInstance("event:/Coin", "Player");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->instance, 0u);
    sound.SetPaused(true);
    // SetPaused(true) leaves paused false, since there is no system to pause.
    EXPECT_FALSE(sound.paused);
    sound.Update();
    sound.ReleaseAllEvents();
    sound.Release();
    EXPECT_TRUE(sound.banks.empty());
}

TEST(SoundManagerBanks, ABankThatIsNotValidIsReportedByNameAndSkipped) {
    testing::SoundBankFolder folder{{"Coin", "coin.wav"}};
    // The folder's Master Bank is replaced by one whose only event names a file that does not
    // exist, so that bank fails to load.
    folder.data.AddFile("SoundBanks/Master Bank.bank",
                        R"({"events": [{"id": "{00000000-0000-0000-0000-000000000001}",
                                        "file": "missing.wav"}]})");
    testing::TestGame t;
    t.game->exeFolder = folder.data.exeFolder.string();
    t.game->dataFolder = "/Data/";
    // A silent output gives a working sound system without sound hardware.
    SoundManager sound(
        [] { return std::make_unique<platform::SoundSystem>(platform::CreateSilentOutput()); });
    ASSERT_TRUE(sound.Initialize());
    testing::ConsoleCapture capture;
    sound.LoadBank("Master Bank.bank");
    sound.LoadBank("Master Bank.strings.bank");
    // Missing.bank is not in the folder; only the invalid Master Bank prints a "Skipped" line,
    // naming both the bank and the missing file.
    sound.LoadBank("Missing.bank");
    EXPECT_NE(capture.console.text.find("Skipped SoundBanks/Master Bank.bank"), std::string::npos);
    EXPECT_NE(capture.console.text.find("\"missing.wav\", which is missing"), std::string::npos);
    EXPECT_EQ(testing::Count(capture.console.text, "Skipped"), 1);
    // Of the three names, one bank loads, and with the Master Bank skipped, event:/Coin gets no
    // instance.
    EXPECT_EQ(sound.banks.size(), 1u);
    EXPECT_EQ(sound.CreateEventInstance("event:/Coin", "Player")->instance, 0u);
}

} // namespace
} // namespace Trel
