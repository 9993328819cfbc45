// A hedgehog walking to and fro on the body named "floor". It looks ahead
// with a ray cast straight down in front of its feet and turns where that
// ray no longer crosses the floor. When the entity named "target" comes
// within "reach" in front of it, it rolls up and bristles: the frames of
// that attack animation carry a damage hit box. Falling onto it from above
// stomps it: the target bounces off and the hedgehog flips over and goes.
var Hedgehog = {
    properties: {
        speed: { type: 4, defaultValue: 1.2 },
        floor: { type: 5, defaultValue: "Ledge" },
        target: { type: 5, defaultValue: "Player" },
        reach: { type: 4, defaultValue: 1 }
    },

    Create: function (id) {
        return {
            owner_id: id,
            direction: 1,
            attacking: false,
            stomped: -1,

            Initialize: function (entity, module) {
                this.entity = entity;
                Trel.Connect(this, "entity", "onHitStart", entity, this.Hit);
                ListenToSpace(this, entity, "onLogicUpdate", this.Update);
            },

            Hit: function (self, hit) {
                var other = hit.otherEntity;
                // Body box (kind 1) against body box, the target coming down.
                if (this.stomped >= 0 || this.attacking || !other || other.name !== this.target ||
                    hit.myType !== 1 || hit.otherType !== 1)
                    return;
                var body = other.RigidBody;
                if (!body || body.velocity.y >= 0 ||
                    other.transform.translation.y < this.entity.transform.translation.y + 0.5)
                    return;
                body.velocity = { x: body.velocity.x, y: 6 };
                this.stomped = 0;
                this.entity.Animator.Clear();
                this.entity.Sprite.flipY = true;
            },

            Update: function (update) {
                var entity = this.entity;
                if (this.stomped >= 0) {
                    this.stomped += update.dt;
                    if (this.stomped > 0.5)
                        entity.Destroy();
                    return;
                }
                var animator = entity.Animator;
                if (this.attacking) {
                    if (animator.animationDone) {
                        this.attacking = false;
                        animator.Set("HedgehogWalk");
                    }
                    return;
                }
                var transform = entity.transform;
                var at = transform.translation;
                var target = entity.space.FindEntityByName(this.target);
                if (target) {
                    var to = target.transform.translation;
                    var ahead = (to.x - at.x) * this.direction;
                    if (ahead > 0 && ahead < this.reach && Math.abs(to.y - at.y) < 1) {
                        this.attacking = true;
                        animator.Set("HedgehogAttack");
                        return;
                    }
                }
                // Looks ahead of where this step would take it: a long frame
                // makes a long step.
                var x = at.x + this.direction * this.speed * update.dt;
                if (!this.OnFloor({ x: x + this.direction * 0.7, y: at.y })) {
                    this.direction = -this.direction;
                    entity.Sprite.flipX = this.direction < 0;
                    return;
                }
                transform.translation = { x: x, y: at.y };
            },

            // Whether the floor lies under the point: the ray cast returns
            // every polygon body across the line, nearest first ([0] for none).
            OnFloor: function (point) {
                var below = Trel.CastRay(point, { x: 0, y: -1 }, -1);
                for (var i = 0; i < below.length; ++i) {
                    if (below[i] && below[i].name === this.floor)
                        return true;
                }
                return false;
            }
        };
    }
};
