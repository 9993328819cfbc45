// Walks its entity left and right with the arrow keys or the left stick,
// playing its walking animation while it moves and its idle one otherwise, and
// makes its space's camera follow it. Left and right are the "move_left" and
// "move_right" actions; up and down belong to the entity's rigid body, which
// stands it on the ground, and which "jump" (Space) throws upwards while it
// is on the ground.
var PlayerController = {
    properties: {
        speed: { type: 4, defaultValue: 5 },
        jumpSpeed: { type: 4, defaultValue: 8 },
        left: { type: 4, defaultValue: -30 },
        right: { type: 4, defaultValue: 30 }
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
                var dx = 0;
                if (CheckInput("move_left"))
                    dx -= 1;
                if (CheckInput("move_right"))
                    dx += 1;

                var body = this.entity.RigidBody;
                if (body && CheckInput("jump") && body.IsOnGround())
                    body.ApplyLinearImpulse(0, this.jumpSpeed);

                var transform = this.entity.transform;
                var at = transform.translation;
                var x = Clamp(at.x + dx * this.speed * update.dt, this.left, this.right);
                transform.translation = { x: x, y: at.y };
                if (dx !== 0)
                    this.entity.Sprite.flipX = dx < 0;
                var walking = dx !== 0;
                if (walking !== this.walking) {
                    this.walking = walking;
                    this.entity.Animator.Set(walking ? "CreatureWalk" : "CreatureIdle");
                }
            }
        };
    }
};
