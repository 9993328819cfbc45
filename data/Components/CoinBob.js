// A coin that bobs and turns in place and is picked up (it chimes, flashes,
// grows and goes) when the body of the entity named by "collector" touches
// its own. Each coin taken is announced to the game as "onCoinTaken".
// Clicked with the mouse, it chimes and spins fast for a moment.
var CoinBob = {
    properties: {
        collector: { type: 5, defaultValue: "Player" }
    },

    Create: function (id) {
        return {
            owner_id: id,
            time: 0,
            collected: -1,
            spin: 0,

            Initialize: function (entity, module) {
                this.entity = entity;
                var at = entity.transform.translation;
                this.home = { x: at.x, y: at.y };
                this.time = at.x;
                ListenToSpace(this, entity, "onLogicUpdate", this.Update);
                Trel.Connect(this, "entity", "onCollisionStart", entity, this.Touched);
            },

            Touched: function (self, contact) {
                var other = contact.otherEntity;
                if (this.collected >= 0 || !other || other.name !== this.collector)
                    return;
                this.collected = 0;
                var chime = this.entity.SoundEmitter;
                if (chime)
                    chime.startPlaying = true;
                var sprite = this.entity.Sprite;
                sprite.glowEnabled = true;
                sprite.brightness = 3;
                Trel.DispatchEvent("onCoinTaken", this.entity);
            },

            Update: function (update) {
                this.time += update.dt;
                var transform = this.entity.transform;
                var sprite = this.entity.Sprite;
                if (this.collected >= 0) {
                    this.collected += update.dt;
                    var grow = 1 + this.collected * 4;
                    transform.scale = { x: grow, y: grow };
                    sprite.color = { r: 1, g: 1, b: 1, a: Clamp(1 - this.collected * 3, 0, 1) };
                    if (this.collected > 0.34)
                        sprite.visible = false;
                    return;
                }
                // Left button released over the coin: a click.
                if (this.entity.Clickable.GetMouseState(0, 3)) {
                    this.spin = 1;
                    var chime = this.entity.SoundEmitter;
                    if (chime)
                        chime.startPlaying = true;
                }
                this.spin = Math.max(this.spin - update.dt, 0);
                this.time += update.dt * this.spin * 6;
                transform.translation = { x: this.home.x, y: this.home.y + Math.sin(this.time * 3) * 0.15 };
                // Turning: never edge-on, since the width also sizes the body.
                transform.scale = { x: Math.max(Math.abs(Math.cos(this.time * 2.5)), 0.15), y: 1 };
            }
        };
    }
};
