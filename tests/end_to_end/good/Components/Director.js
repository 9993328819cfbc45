// Says when its level starts; once "frames" frames have passed, loads
// "nextLevel", or quits when that is empty.
var Director = {
    properties: {
        nextLevel: { type: 5, defaultValue: "" },
        frames: { type: 3, defaultValue: 3 }
    },

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity, module) {
                var self = this;
                var frames = 0, done = false;
                Say("level " + Trel.currentLevel + " starts");
                Trel.Connect(this, "space", "onFrameUpdate", entity, null, function () {
                    frames += 1;
                    if (done || frames < self.frames)
                        return;
                    done = true;
                    if (self.nextLevel) {
                        Say("loading " + self.nextLevel);
                        Trel.LoadLevel(self.nextLevel);
                    } else {
                        Say("quitting");
                        Trel.QuitGame();
                    }
                });
            }
        };
    }
};
