// Writes the numbers a careless or hostile script might: time scales that
// are not numbers, beyond the floats or below zero while looping animations
// play; a body's place and scale broken while it moves among others;
// emitter, camera, ray and collision-group values of every extreme. Then,
// after some seconds of ordinary time, says what became of the world and
// quits.
var Numbers = {
    properties: {},

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity, module) {
                var space = entity.space;
                var frames = 0, seconds = 0, done = false;
                var logicSteps = [];
                function say(text) { print(text + "\n"); }
                function find(name) { return space.FindEntityByName(name); }
                function finite(point) { return isFinite(point.x) && isFinite(point.y); }

                var timeScales = [NaN, Infinity, 1e30, -1, 1e-38, -Infinity, 1e38, -0, 3.4e38];
                // The level's other entities are made after this one.
                var broken, wild, camera;

                var schedule = {
                    1: function () {
                        broken = find("Broken");
                        wild = find("Wild").ParticleEmitter;
                        camera = space.camera;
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
                    },
                    44: function () {
                        Trel.SetCollisionTableState(0, 0, 0);
                        space.CreateEntity({ name: "Late", archetype: "Burst",
                                             position: { x: -2, y: 3 } });
                    }
                };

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
                    say("camera finite " + finite(camera.transform.translation));
                    say("logic steps finite " + logicSteps.every(function (dt) {
                        return isFinite(dt) && dt > 0;
                    }));
                    Trel.QuitGame();
                });
            }
        };
    }
};
