// The splash screen: fades the logo in, shakes the camera and splashes as it
// lands, holds, fades everything out and then loads the first playable
// level. Any of the confirm keys skips it.
var SplashSequence = {
    properties: {
        nextLevel: { type: 5, defaultValue: "Meadow" },
        duration: { type: 4, defaultValue: 4.5 },
        logoName: { type: 5, defaultValue: "Logo" }
    },

    Create: function (id) {
        return {
            owner_id: id,
            elapsed: 0,
            // 0 (hidden) to 1 (shown); the sparks read it to fade with the logo.
            fade: 0,
            shaken: false,
            leaving: false,

            Initialize: function (entity, module) {
                this.entity = entity;
                ListenToSpace(this, entity, "onFrameUpdate", this.Update);
            },

            Update: function (update) {
                if (this.leaving)
                    return;
                this.elapsed += update.dt;
                var t = this.elapsed;
                var end = this.duration;
                this.fade = SmoothStep(0, 0.8, t) * (1 - SmoothStep(end - 0.8, end, t));

                var logo = this.entity.space.FindEntityByName(this.logoName);
                if (logo) {
                    // Drops in from above and lands at 1.2 s.
                    var landed = SmoothStep(0, 1.2, t);
                    logo.transform.translation = { x: 0, y: Lerp(3, 0.8, landed) };
                    var sprite = logo.Sprite;
                    sprite.color = { r: 1, g: 1, b: 1, a: this.fade };
                    sprite.brightness = 1.5 + Math.sin(t * 3) * 0.5;
                }
                if (!this.shaken && t >= 1.2) {
                    this.shaken = true;
                    this.entity.space.camera.Shake(0.35, 0.6, 0.6);
                    if (logo && logo.SoundEmitter)
                        logo.SoundEmitter.startPlaying = true;
                }
                if (t >= end || CheckInput("menu_confirm") || CheckInput("pause")) {
                    this.leaving = true;
                    Trel.LoadLevel(this.nextLevel);
                }
            }
        };
    }
};
