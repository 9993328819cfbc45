// The player's hearts, shown by the entities named "icon" in the space
// "hud". Each time a damage hit box of another entity meets a body hit box
// of this one, a heart goes dark, the entity is thrown back and blinks,
// unharmed, for "safeTime" seconds. Losing the last heart starts the level
// again.
var Hearts = {
    properties: {
        hud: { type: 5, defaultValue: "hud" },
        icon: { type: 5, defaultValue: "Heart" },
        safeTime: { type: 4, defaultValue: 1.5 }
    },

    Create: function (id) {
        return {
            owner_id: id,
            lost: 0,
            safe: 0,

            Initialize: function (entity, module) {
                this.entity = entity;
                Trel.Connect(this, "entity", "onHitStart", entity, this.Hit);
                ListenToSpace(this, entity, "onLogicUpdate", this.Update);
            },

            Hit: function (self, hit) {
                // Hit kinds: 1 body, 2 damage.
                if (hit.myType !== 1 || hit.otherType !== 2 || this.safe > 0)
                    return;
                // The hud is looked up now: it is made after this entity's space.
                var hud = Trel.FindSpaceByName(this.hud);
                var icons = hud ? hud.FindEntitiesByName(this.icon) : [];
                this.lost += 1;
                if (this.lost >= icons.length) {
                    Trel.LoadLevel(Trel.currentLevel);
                    return;
                }
                icons[icons.length - this.lost].Sprite.color = { r: 0.2, g: 0.2, b: 0.3, a: 0.6 };
                this.safe = this.safeTime;
                var other = hit.otherEntity;
                var away = other && other.transform.translation.x > this.entity.transform.translation.x ? -1 : 1;
                this.entity.RigidBody.ApplyLinearImpulse(away * 2.5, 4);
            },

            Update: function (update) {
                if (this.safe <= 0)
                    return;
                this.safe = Math.max(this.safe - update.dt, 0);
                var blink = this.safe > 0 && Math.floor(this.safe * 10) % 2 === 0;
                this.entity.Sprite.color = { r: 1, g: 1, b: 1, a: blink ? 0.3 : 1 };
            }
        };
    }
};
