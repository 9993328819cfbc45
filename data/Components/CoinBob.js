// A coin that bobs in place and is picked up (it chimes, flashes, grows and
// goes) when the entity named by "collector" comes close.
var CoinBob = {
    properties: {
        collector: { type: 5, defaultValue: "Player" },
        reach: { type: 4, defaultValue: 0.9 }
    },

    Create: function (id) {
        return {
            owner_id: id,
            time: 0,
            collected: -1,

            Initialize: function (entity, module) {
                this.entity = entity;
                var at = entity.transform.translation;
                this.home = { x: at.x, y: at.y };
                this.time = at.x;
                ListenToSpace(this, entity, "onLogicUpdate", this.Update);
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
                transform.translation = { x: this.home.x, y: this.home.y + Math.sin(this.time * 3) * 0.15 };
                transform.scale = { x: Math.cos(this.time * 2.5), y: 1 };
                var collector = this.entity.space.FindEntityByName(this.collector);
                if (!collector)
                    return;
                var other = collector.transform.translation;
                var dx = other.x - this.home.x, dy = other.y - this.home.y;
                if (dx * dx + dy * dy < this.reach * this.reach) {
                    this.collected = 0;
                    var chime = this.entity.SoundEmitter;
                    if (chime)
                        chime.startPlaying = true;
                    sprite.glowEnabled = true;
                    sprite.brightness = 3;
                }
            }
        };
    }
};
