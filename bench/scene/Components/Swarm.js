// Fills the screen with "count" sprites. When "moving", every frame moves
// and turns each of them. After 60 frames it measures the next 200 and
// prints their mean frame time, then quits; with "firstFrame" it quits in its
// first frame instead, which the game still draws and presents before it
// ends, so the whole process's time is launch to first frame.
var Swarm = {
    properties: {
        count: { type: 3, defaultValue: 1000 },
        moving: { type: 1, defaultValue: true },
        firstFrame: { type: 1, defaultValue: false }
    },

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity, module) {
                var count = this.count, moving = this.moving, firstFrame = this.firstFrame;
                // The camera shows 33.75 units on 1080 pixels: one unit, one
                // sprite, is 32 pixels.
                var halfWidth = 30, halfHeight = 16.875;
                // Park and Miller's generator, exact in doubles: LOVE's side
                // of the comparison (bench/love) draws the same numbers in the
                // same order, so both place and turn every sprite alike.
                var seed = 1;
                var random = function () {
                    seed = (seed * 48271) % 2147483647;
                    return seed / 2147483647;
                };
                var dots = [];
                for (var i = 0; i < count; ++i) {
                    var x = (random() * 2 - 1) * halfWidth;
                    var y = (random() * 2 - 1) * halfHeight;
                    var turn = random() * 6.28;
                    var made = entity.space.CreateEntity(
                        { name: "Dot", archetype: "Dot", position: { x: x, y: y } });
                    made.transform.rotation = turn;
                    dots.push({ transform: made.transform, x: x, y: y, turn: turn,
                                vx: random() * 3 - 1.5, vy: random() * 3 - 1.5 });
                }
                var frames = 0, measured = 0, done = false;
                Trel.Connect(this, "space", "onFrameUpdate", entity, null, function (owner, update) {
                    if (firstFrame) {
                        Trel.QuitGame();
                        return;
                    }
                    if (moving) {
                        var dt = update.dt;
                        for (var i = 0; i < dots.length; ++i) {
                            var dot = dots[i];
                            dot.x += dot.vx * dt;
                            dot.y += dot.vy * dt;
                            if (dot.x > halfWidth) dot.x -= 2 * halfWidth;
                            if (dot.x < -halfWidth) dot.x += 2 * halfWidth;
                            if (dot.y > halfHeight) dot.y -= 2 * halfHeight;
                            if (dot.y < -halfHeight) dot.y += 2 * halfHeight;
                            dot.turn += dt;
                            dot.transform.translation = { x: dot.x, y: dot.y };
                            dot.transform.rotation = dot.turn;
                        }
                    }
                    frames += 1;
                    if (frames > 60)
                        measured += update.dt;
                    if (frames == 260 && !done) {
                        done = true;
                        print("ms per frame: " + (measured * 1000 / 200) + "\n");
                        Trel.QuitGame();
                    }
                });
            }
        };
    }
};
