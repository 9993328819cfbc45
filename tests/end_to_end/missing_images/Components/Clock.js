// After "quitAt" seconds of play, loads "nextLevel", or quits when that is
// empty; prints one line at "sayAt" seconds, in a quiet stretch of play.
var Clock = {
    properties: {
        sayAt: { type: 4, defaultValue: 1 },
        quitAt: { type: 4, defaultValue: 4 },
        nextLevel: { type: 5, defaultValue: "" }
    },

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity) {
                var self = this;
                var played = 0, said = false, done = false;
                Trel.Connect(this, "space", "onLogicUpdate", entity, null, function (owner, update) {
                    played += update.dt;
                    if (!said && played >= self.sayAt) {
                        said = true;
                        Say("a line in a quiet stretch");
                    }
                    if (done || played < self.quitAt)
                        return;
                    done = true;
                    if (self.nextLevel)
                        Trel.LoadLevel(self.nextLevel);
                    else
                        Trel.QuitGame();
                });
            }
        };
    }
};
