// Writes the numbers a careless or hostile script might: time scales that
// are not numbers, beyond the floats or below zero while looping animations
// play; a body's place and scale broken while it moves among others;
// emitter, camera, ray and collision-group values of every extreme; sounds
// played, paused, released and re-cued with pitches, volumes and parameters
// of every extreme. Then, after some seconds of ordinary time, says what
// became of the world, silences the sounds it played and, after half a
// second of quiet, plays one more, says when that has gone to the mixer and
// leaves the ending to the test, which hears it.
var Numbers = {
    properties: {},

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity, module) {
                var self = this;
                var space = entity.space;
                var frames = 0, seconds = 0, done = false;
                var logicSteps = [];
                function say(text) { print(text + "\n"); }
                function find(name) { return space.FindEntityByName(name); }
                function finite(point) { return isFinite(point.x) && isFinite(point.y); }

                var timeScales = [NaN, Infinity, 1e30, -1, 1e-38, -Infinity, 1e38, -0, 3.4e38];
                // The level's other entities are made after this one.
                var broken, wild, camera, followedFinite;
                var singer, chirper, twin, echo;
                // Pairs of pitch and volume: a pitch too small to end its
                // sound in this run always goes with a silent volume, so
                // that nothing released is still heard at the end.
                var levels = [[NaN, NaN], [Infinity, Infinity], [-Infinity, -1], [1e38, 1e38],
                              [-1, -0], [3.4e38, 3.4e38], [-0, 0], [0, 0], [1e-38, 0],
                              [2, 1e-38], [1, 1]];
                var parameters = [NaN, Infinity, -Infinity, 1e38, -1e38, 0.7, -0];

                var schedule = {
                    1: function () {
                        broken = find("Broken");
                        wild = find("Wild").ParticleEmitter;
                        camera = space.camera;
                        singer = find("Singer").SoundEmitter;
                        chirper = find("Chirper").SoundEmitter;
                        twin = find("Twin").SoundEmitter;
                        echo = Trel.FindSpaceByName("Hall").FindEntityByName("Echo").SoundEmitter;
                    },
                    2: function () {
                        broken.RigidBody.velocity = { x: 3, y: 0 };
                    },
                    14: function () {
                        Trel.timeScale = 1;
                        broken.transform.scale = { y: 1 };
                        camera.Follow(broken);
                        wild.emitRate = NaN;
                        wild["minLifeTime,"] = NaN;
                        camera.size = NaN;
                        camera.Shake(NaN, Infinity, -Infinity);
                    },
                    20: function () {
                        broken.transform.scale = { x: 1, y: 1 };
                        broken.transform.translation = { x: 5 };
                        wild.emitRate = Infinity;
                        wild["maxLifeTime,"] = Infinity;
                        wild.acceleration = { x: 1e38, y: -1e38 };
                        camera.size = Infinity;
                        camera.Shake(1e38, 1e-38, 1e38, 1e38);
                    },
                    26: function () {
                        broken.transform.translation = { x: 0, y: 3 };
                        broken.transform.scale = { x: 1e39, y: 1 };
                        wild.emitRate = -5;
                        wild.numParticles = 2147483647;
                        wild.stretchSpeed = NaN;
                        camera.size = 1e38;
                        say("ray " + (Trel.CastRay({ x: NaN, y: 0 }, { x: 1, y: 0 }, 1e9).length > 0));
                    },
                    32: function () {
                        broken.transform.scale = { x: 1e-38, y: -0 };
                        broken.RigidBody.velocity = { x: 1e38, y: -1e38 };
                        broken.RigidBody.ApplyLinearImpulse(1e38, 1e38);
                        wild.SetParticle(-1);
                        wild.emitRate = 1e38;
                        wild.minVelocity = { x: NaN, y: Infinity };
                        camera.size = -0;
                        say("ray " + (Trel.CastRay({ x: -20, y: 0 }, { x: 1e38, y: 1e-38 }, -1).length > 0));
                    },
                    38: function () {
                        broken.transform.translation = { x: 3e38, y: -3e38 };
                        broken.transform.scale = { x: 1e38, y: 1e38 };
                        broken.RigidBody.SetGroup(1e10);
                        find("Ball2").RigidBody.SetGroup(-7);
                        Trel.SetCollisionTableState(1e9, -1, 2);
                        Trel.SetCollisionTableState(0, 0, 1e9);
                        wild.SetParticle(1e9);
                        find("Creature").Animator.Set("Flicker");
                        camera.StopFollowing();
                        camera.size = 15;
                        // Where the camera stopped depends on how many fixed
                        // steps the body made since frame 32, and so on the
                        // frames' lengths: near the start, the wild emitter's
                        // 262,144 particles would be drawn at every frame to
                        // the end, which a software renderer takes seconds
                        // over. The camera goes to the far floor instead,
                        // where nothing costly shows, on every machine.
                        followedFinite = finite(camera.transform.translation);
                        camera.transform.translation = { x: 100, y: 0 };
                    },
                    44: function () {
                        Trel.SetCollisionTableState(0, 0, 0);
                        space.CreateEntity({ name: "Late", archetype: "Burst",
                                             position: { x: -2, y: 3 } });
                    }
                };

                // From frame 14, once the time scales are ordinary again, the
                // chirper is held paused while its animator re-cues it at
                // every frame, to the end. Until frame 60 the singer is
                // re-cued every other frame, paused for a while and given
                // every pitch, volume and parameter; all sound and the hall's
                // space are paused and resumed.
                function playSounds() {
                    if (frames >= 14)
                        chirper.pause = true;
                    if (frames < 14 || frames > 60)
                        return;
                    var pair = levels[(frames - 14) % levels.length];
                    singer.pitch = pair[0];
                    singer.volume = pair[1];
                    singer.SetParameter(frames % 3 - 1, parameters[frames % parameters.length]);
                    singer.SetParameter(1e10, 1);
                    singer.SetParameter(NaN, NaN);
                    echo.SetParameter(0, Infinity);
                    twin.volume = parameters[frames % parameters.length];
                    singer.pause = frames >= 20 && frames < 30;
                    if (frames % 2 === 0) {
                        singer.soundCue = "event:/Hum";
                        singer.startPlaying = true;
                        singer.looping = frames % 8 !== 0;
                    }
                    if (frames % 3 === 0)
                        twin.soundCue = frames % 6 === 0 ? "event:/Hum" : "event:/Chirp";
                    var once = {
                        16: function () { Trel.PauseAllSounds(); },
                        17: function () { Trel.PauseAllSounds(); },
                        25: function () { Trel.UnpauseAllSounds(); },
                        30: function () { Trel.PauseAllExcept("main"); },
                        34: function () { Trel.playSoundEffects = false; },
                        35: function () { Trel.playMusic = false; },
                        36: function () { Trel.playSoundEffects = true; },
                        37: function () { Trel.playMusic = true; },
                        40: function () { Trel.UnpauseAll(); },
                        45: function () { singer.soundCue = NaN; },
                        47: function () { singer.soundCue = 1e38; },
                        48: function () { singer.soundCue = ""; },
                        50: function () { Trel.PauseAllSounds(); },
                        55: function () { Trel.UnpauseAllSounds(); }
                    };
                    if (once[frames])
                        once[frames]();
                }

                Trel.Connect(this, "space", "onLogicUpdate", entity, null, function (owner, update) {
                    logicSteps.push(update.dt);
                });
                Trel.Connect(this, "space", "onFrameUpdate", entity, null, function (owner, update) {
                    frames += 1;
                    if (done)
                        return;
                    if (frames >= 3 && frames < 3 + timeScales.length) {
                        Trel.timeScale = timeScales[frames - 3];
                        if (frames === 3)
                            say("timeScale reads " + Trel.timeScale);
                    }
                    if (schedule[frames])
                        schedule[frames]();
                    playSounds();
                    if (frames > 44)
                        seconds += update.dt;
                    if (frames < 120 || seconds < 2)
                        return;
                    done = true;
                    var names = ["Ball0", "Ball1", "Ball2", "Ball3", "Ball4", "Ball5", "CrateLeft",
                                 "CrateRight", "FarBall", "FarCrate"];
                    var sound = true;
                    for (var i = 0; i < names.length; i++) {
                        var place = find(names[i]).transform.translation;
                        if (!finite(place)) {
                            sound = false;
                            say(names[i] + " at " + place.x + " " + place.y);
                        }
                    }
                    say("far bodies finite " + sound);
                    say("burst off " + !find("Burst").ParticleEmitter.active);
                    say("late burst off " + !find("Late").ParticleEmitter.active);
                    var animated = ["Creature", "Blinker", "Extremes"].every(function (name) {
                        var frame = find(name).Animator.frame;
                        return frame >= 0 && frame < 4;
                    });
                    say("animators on a frame " + animated);
                    say("camera finite " + (followedFinite && finite(camera.transform.translation)));
                    say("logic steps finite " + logicSteps.every(function (dt) {
                        return isFinite(dt) && dt > 0;
                    }));
                    finale();
                });

                // Everything that played goes; after half a second of quiet
                // one more sound plays, which nothing before can have kept
                // from its voice. An end would cut it short, and only the
                // recording shows when it is over: the script says when it
                // has gone to the mixer and the test closes the game.
                function finale() {
                    var players = ["Singer", "Chirper", "Twin", "Echo"];
                    for (var id = 0; id < 100; id++) {
                        var each = Trel.FindEntityByID(id);
                        if (each && players.indexOf(each.name) >= 0)
                            each.Destroy();
                    }
                    Trel.UnpauseAllSounds();
                    // The voices stop at this frame's end. This listener
                    // already runs in this frame (step 1), and the next
                    // frame's dt (step 2) is this frame's length, mostly from
                    // before the stop: the quiet is counted from step 3 on.
                    // The emitter, updated before the scripts, starts the
                    // sound in the frame after the one that asks for it, and
                    // the sound layer hands it to the mixer at that frame's
                    // end: two steps after the ask it is there. The console
                    // line goes out at once, where a print may wait.
                    var step = 0, quiet = 0, asked = 0;
                    Trel.Connect(self, "space", "onFrameUpdate", entity, null, function (o, update) {
                        step += 1;
                        if (step >= 3 && !asked) {
                            quiet += update.dt;
                            if (quiet >= 0.5) {
                                var closer = find("Closer").SoundEmitter;
                                closer.soundCue = "event:/Finale";
                                closer.startPlaying = true;
                                say("finale");
                                asked = step;
                            }
                        }
                        if (asked && step === asked + 2)
                            Console.WriteLine("the finale plays");
                    });
                }
            }
        };
    }
};
