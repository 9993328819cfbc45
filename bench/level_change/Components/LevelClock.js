// Times level changes from the script's side: prints when its level was on
// the screen (at the start of the second frame, the first one drawn and
// presented by then) and, with a "next" level, asks for it at the start of
// the twentieth frame and prints when; without one it quits there.
var LevelClock = {
    properties: {
        next: { type: 5, defaultValue: "" }
    },

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity, module) {
                var next = this.next, frames = 0;
                Trel.Connect(this, "space", "onFrameUpdate", entity, null, function (owner, update) {
                    frames += 1;
                    if (frames == 2) {
                        print("level shown at " + Date.now() + "\n");
                        if (next == "")
                            Trel.QuitGame();
                    }
                    if (frames == 20 && next != "") {
                        print("level change asked at " + Date.now() + "\n");
                        Trel.LoadLevel(next);
                    }
                });
            }
        };
    }
};
