// On its first frame, asks the engine for every kind of object it builds and
// makes entities whose script components destroy them, all under poisoned
// prototypes; says what came back, then quits on the next frame.
var Hostile = {
    properties: {},

    Create: function (id) {
        return {
            owner_id: id,

            Initialize: function (entity, module) {
                var self = this;
                var frames = 0;
                Trel.Connect(this, "space", "onFrameUpdate", entity, null, function (owner, update) {
                    frames += 1;
                    if (frames === 1) {
                        self.Probe(entity.space);
                    } else if (frames === 2) {
                        print("survived\n");
                        Trel.QuitGame();
                    }
                });
            },

            Probe: function (space) {
                function say(text) { print(text + "\n"); }
                function attempt(what, act) {
                    try {
                        say(what + " gave " + act());
                    } catch (error) {
                        say(what + " threw " + error.message);
                    }
                }
                function names(entities) {
                    var text = "";
                    for (var i = 0; i < entities.length; i++)
                        text += (i ? "," : "") + entities[i].name;
                    return text;
                }

                var mouse = Trel.GetMousePosition();
                say("mouse " + typeof mouse.x + " " + typeof mouse.y);
                var layers = space.GetParallaxLayers();
                say("parallax " + layers.length + " " + layers[0][0] + " " + layers[0][1] + " " +
                    layers[0][2]);
                say("entities " + names(space.GetAllEntities()));
                say("found " + names(space.FindEntitiesByName("Survivor")));
                say("ray " + Trel.CastRay({ x: 0, y: 0 }, { x: 1, y: 0 })[0]);
                var transform = space.FindEntityByName("Survivor").transform;
                transform.translation = { x: 1, y: 2 };
                say("translation " + transform.translation.x + " " + transform.translation.y);
                say("camera scale " + space.camera.transform.scale.x);

                attempt("doomed in create", function () {
                    return typeof space.CreateEntity({ name: "made", archetype: "DoomedInCreate",
                                                       position: { x: 1, y: 2 } });
                });
                attempt("doomed in initialize", function () {
                    return typeof space.CreateEntity({ name: "made", archetype: "DoomedInInitialize",
                                                       position: { x: 1, y: 2 } });
                });
                attempt("inherited description", function () {
                    return typeof space.CreateEntity({ name: "made" });
                });
                attempt("throwing name", function () {
                    return typeof space.CreateEntity({ get name() { throw new Error("nameless"); } });
                });
                attempt("bare description", function () {
                    var bare = Object.create(null);
                    bare.name = "bare";
                    return space.CreateEntity(bare).name;
                });
                attempt("throwing owner", function () {
                    return typeof Trel.Connect({ get owner_id() { throw new Error("ownerless"); } },
                                               "game", "e", space.FindEntityByName("Survivor"),
                                               function () {});
                });
                attempt("inherited point", function () {
                    transform.translation = {};
                    return "nothing";
                });
                say("entities " + names(space.GetAllEntities()));
                // Left uncaught: the engine reports it and goes on.
                space.camera.Pan({}, 1);
            }
        };
    }
};
