// Says "ready" once its level is built; the game then runs until it is ended
// from outside.
var Ready = {
    properties: {},

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity, module) {
                print("ready\n");
            }
        };
    }
};
