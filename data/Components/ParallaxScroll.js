// Scrolls the layers of its space against the camera of another space: each
// parallax layer [name, factor, scrolls] of this space moves the entities of
// that name by the watched camera's x times the factor, wrapped so that a
// row of tiles repeats without end. Clouds also drift with "drift".
var ParallaxScroll = {
    properties: {
        watchedSpace: { type: 5, defaultValue: "main" },
        span: { type: 4, defaultValue: 32 },
        drift: { type: 4, defaultValue: 0.3 }
    },

    Create: function (id) {
        return {
            owner_id: id,
            time: 0,
            homes: {},

            Initialize: function (entity, module) {
                this.entity = entity;
                ListenToSpace(this, entity, "onFrameUpdate", this.Update);
            },

            Update: function (update) {
                this.time += update.dt;
                var watched = Trel.FindSpaceByName(this.watchedSpace);
                if (!watched)
                    return;
                var cameraX = watched.camera.transform.translation.x;
                var space = this.entity.space;
                var layers = space.GetParallaxLayers();
                for (var i = 0; i < layers.length; ++i) {
                    var name = layers[i][0], factor = layers[i][1], scrolls = layers[i][2];
                    if (!scrolls)
                        continue;
                    var drift = name === "clouds" ? this.time * this.drift : 0;
                    var entities = space.FindEntitiesByName(name);
                    for (var j = 0; j < entities.length; ++j) {
                        var transform = entities[j].transform;
                        var key = name + j;
                        if (!(key in this.homes)) {
                            var at = transform.translation;
                            this.homes[key] = { x: at.x, y: at.y };
                        }
                        var home = this.homes[key];
                        var x = Wrap(home.x - cameraX * factor - drift, -this.span / 2, this.span);
                        transform.translation = { x: x, y: home.y };
                    }
                }
            }
        };
    }
};
