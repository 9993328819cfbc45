// Destroys its entity when the level gives it a value.
var DoomedInSetter = {
    properties: { fuse: { type: 4, defaultValue: 0 } },

    Create: function (id) {
        return {
            owner_id: id,
            set fuse(value) {
                if (value > 0)
                    Trel.FindEntityByID(id).Destroy();
            },
            Initialize: function () {}
        };
    }
};
