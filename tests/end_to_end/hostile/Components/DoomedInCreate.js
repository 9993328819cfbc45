// Destroys its entity while the entity is being made.
var DoomedInCreate = {
    properties: {},

    Create: function (id) {
        Trel.FindEntityByID(id).Destroy();
        return { owner_id: id, Initialize: function () { print("a destroyed entity initialised\n"); } };
    }
};
