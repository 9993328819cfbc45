// Destroys its entity once the entity is built.
var DoomedInInitialize = {
    properties: { speed: { type: 4, defaultValue: 2 } },

    Create: function (id) {
        return {
            owner_id: id,
            Initialize: function (entity, module) {
                entity.Destroy();
            }
        };
    }
};
