// Moves its entity with the arrow keys or the left stick, plays its walking
// animation while it moves sideways and its idle one otherwise, and makes its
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
            walking: false,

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
                transform.translation = { x: x, y: y };
                if (dx !== 0)
                    this.entity.Sprite.flipX = dx < 0;
                // Walks while moving sideways, idles otherwise.
                var walking = dx !== 0;
                if (walking !== this.walking) {
                    this.walking = walking;
                    this.entity.Animator.Set(walking ? "CreatureWalk" : "CreatureIdle");
                }
            }
        };
    }
};
