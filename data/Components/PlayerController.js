// Moves its entity with the arrow keys or the left stick and makes its
// space's camera follow it. Left and right are the "move_left" and
// "move_right" actions; up and down are the actions bound to the held Up and
// Down keys ("zoom_in", "zoom_out") and, on a pad, the stick's flicks.
var PlayerController = {
    properties: {
        speed: { type: 4, defaultValue: 5 },
        left: { type: 4, defaultValue: -30 },
        right: { type: 4, defaultValue: 30 },
        bottom: { type: 4, defaultValue: -2.6 },
        top: { type: 4, defaultValue: 1.5 }
    },

    Create: function (id) {
        return {
            owner_id: id,
            time: 0,

            Initialize: function (entity, module) {
                this.entity = entity;
                var camera = entity.space.camera;
                camera.Follow(entity);
                camera.SetOffset(0, 2);
                ListenToSpace(this, entity, "onLogicUpdate", this.Update);
            },

            Update: function (update) {
                var dx = 0, dy = 0;
                if (CheckInput("move_left"))
                    dx -= 1;
                if (CheckInput("move_right"))
                    dx += 1;
                if (CheckInput("zoom_in"))
                    dy += 1;
                if (CheckInput("zoom_out"))
                    dy -= 1;
                if (CheckInput("menu_up"))
                    dy += 8;
                if (CheckInput("menu_down"))
                    dy -= 8;

                var transform = this.entity.transform;
                var at = transform.translation;
                var step = this.speed * update.dt;
                var x = Clamp(at.x + dx * step, this.left, this.right);
                var y = Clamp(at.y + dy * step, this.bottom, this.top);
                this.time += update.dt;
                // A little bounce while walking.
                var squash = dx !== 0 ? Math.abs(Math.sin(this.time * 12)) * 0.08 : 0;
                transform.translation = { x: x, y: y };
                transform.scale = { x: 1 + squash, y: 1 - squash };
                if (dx !== 0)
                    this.entity.Sprite.flipX = dx < 0;
            }
        };
    }
};
