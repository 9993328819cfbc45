// Counts the coins taken ("onCoinTaken" from the game) on the hud. A sprite
// text cannot be rewritten by scripts, so the hud holds one text per count,
// named "prefix" and the count ("Coins0", "Coins1", ...): the one of the
// present count stands at this entity's place, the others far above it.
// The texts may come after this entity in the level, so the first count is
// shown at the first update, once the whole level is there.
var CoinCounter = {
    properties: {
        prefix: { type: 5, defaultValue: "Coins" }
    },

    Create: function (id) {
        return {
            owner_id: id,
            count: 0,
            shown: false,

            Initialize: function (entity, module) {
                this.entity = entity;
                Trel.Connect(this, "game", "onCoinTaken", entity, this.Taken);
                ListenToSpace(this, entity, "onFrameUpdate", this.Update);
            },

            Update: function (update) {
                if (!this.shown)
                    this.Show(this.count);
            },

            Taken: function (self, coin) {
                this.count += 1;
                this.Show(this.count);
            },

            Show: function (count) {
                var at = this.entity.transform.translation;
                var texts = this.entity.space;
                this.shown = true;
                var i = 0;
                for (var text = texts.FindEntityByName(this.prefix + i); text;
                     text = texts.FindEntityByName(this.prefix + (++i)))
                    text.transform.translation = { x: at.x, y: i === count ? at.y : at.y + 100 };
            }
        };
    }
};
