// Esc pauses every other space and all sound and shows the entities named
// "panel", which wait "hiddenAbove" units above their places. While paused,
// Esc again or Return quits the game and an arrow key plays on.
var PauseMenu = {
    properties: {
        panel: { type: 5, defaultValue: "Pause" },
        hiddenAbove: { type: 4, defaultValue: 100 }
    },

    Create: function (id) {
        return {
            owner_id: id,
            paused: false,

            Initialize: function (entity, module) {
                this.entity = entity;
                ListenToSpace(this, entity, "onFrameUpdate", this.Update);
            },

            Update: function (update) {
                if (!this.paused) {
                    if (CheckInput("pause"))
                        this.Pause(true);
                    return;
                }
                if (CheckInput("menu_cancel") || CheckInput("menu_confirm"))
                    Trel.QuitGame();
                else if (CheckInput("menu_left") || CheckInput("menu_right") ||
                         CheckInput("menu_up") || CheckInput("menu_down"))
                    this.Pause(false);
            },

            Pause: function (pause) {
                this.paused = pause;
                if (pause) {
                    // Called on this component, it keeps this entity's space running.
                    Trel.PauseAllExcept.call(this);
                    Trel.PauseAllSounds();
                } else {
                    Trel.UnpauseAll();
                    Trel.UnpauseAllSounds();
                }
                var shift = pause ? -this.hiddenAbove : this.hiddenAbove;
                var parts = this.entity.space.FindEntitiesByName(this.panel);
                for (var i = 0; i < parts.length; ++i) {
                    var at = parts[i].transform.translation;
                    parts[i].transform.translation = { x: at.x, y: at.y + shift };
                }
            }
        };
    }
};
