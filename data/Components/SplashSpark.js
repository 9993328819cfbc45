// A spark circling the splash logo and shedding sparks, fading with the
// splash sequence.
var SplashSpark = {
    properties: {
        radius: { type: 4, defaultValue: 3 },
        speed: { type: 4, defaultValue: 1 },
        phase: { type: 4, defaultValue: 0 }
    },

    Create: function (id) {
        return {
            owner_id: id,
            angle: 0,

            Initialize: function (entity, module) {
                this.entity = entity;
                this.angle = this.phase;
                ListenToSpace(this, entity, "onFrameUpdate", this.Update);
            },

            Update: function (update) {
                this.angle += this.speed * update.dt;
                var transform = this.entity.transform;
                transform.translation = {
                    x: Math.cos(this.angle) * this.radius,
                    y: 0.8 + Math.sin(this.angle) * this.radius * 0.45
                };
                transform.rotation = this.angle * 2;
                var director = this.entity.space.FindEntityByName("Director");
                var sequence = director ? director.GetComponent("SplashSequence") : undefined;
                var fade = sequence ? sequence.fade : 1;
                this.entity.Sprite.color = { r: 1, g: 0.9, b: 0.6, a: fade };
                // The sparks it sheds start as bright as it is and fade out.
                var emitter = this.entity.ParticleEmitter;
                if (emitter) {
                    emitter.minStartColor = { r: 1, g: 0.7, b: 0.3, a: fade };
                    emitter.maxStartColor = { r: 1, g: 0.95, b: 0.6, a: fade };
                }
            }
        };
    }
};
