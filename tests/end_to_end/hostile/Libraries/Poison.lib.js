// Runs before any component file: from here on, every name the engine reads
// from or writes to a script object is a throwing getter and setter on both
// prototypes. The engine's own objects and arrays must not meet them, and what
// it reads from the scripts' objects must hand their exceptions back.
var poisoned = [
    "x", "y", "r", "g", "b", "a", "0", "1", "2", "name", "archetype", "position", "owner_id",
    "dt", "translation", "scale", "rotation", "transform", "space", "camera", "properties",
    "type", "defaultValue", "Create", "Initialize", "toString", "valueOf"
];
for (var i = 0; i < poisoned.length; i++) {
    (function (key) {
        var poison = {
            get: function () { throw new Error("poisoned get " + key); },
            set: function () { throw new Error("poisoned set " + key); },
            configurable: true
        };
        Object.defineProperty(Object.prototype, key, poison);
        Object.defineProperty(Array.prototype, key, poison);
    })(poisoned[i]);
}
print("prototypes poisoned\n");
