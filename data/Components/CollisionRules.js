// Fills in the collision-group table for the level. "ignored" lists pairs
// of groups (0 to 15) whose bodies are never tested against each other:
// "1 2, 2 3" keeps group 1 away from group 2 and group 2 away from group 3.
// The table outlives level changes, so every level that needs it sets it.
var CollisionRules = {
    properties: {
        ignored: { type: 5, defaultValue: "" }
    },

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity, module) {
                var pairs = this.ignored.split(",");
                for (var i = 0; i < pairs.length; ++i) {
                    var groups = pairs[i].trim().split(/\s+/);
                    if (groups.length === 2)
                        Trel.SetCollisionTableState(Number(groups[0]), Number(groups[1]), 1);
                }
            }
        };
    }
};
