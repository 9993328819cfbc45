// Its instances have no "Initialize" of their own: asking for it meets the
// poisoned prototype.
var Hollow = {
    properties: {},

    Create: function (id) {
        return { owner_id: id };
    }
};
