// Small helpers the game's components share. Libraries run before any
// component file, so everything here is there when components load.

function Clamp(value, low, high) {
    return value < low ? low : (value > high ? high : value);
}

function Lerp(from, to, t) {
    return from + (to - from) * t;
}

// 0 before edge0, 1 after edge1, a smooth S in between.
function SmoothStep(edge0, edge1, value) {
    var t = Clamp((value - edge0) / (edge1 - edge0), 0, 1);
    return t * t * (3 - 2 * t);
}

// value moved by whole spans into [low, low + span).
function Wrap(value, low, span) {
    var t = (value - low) % span;
    return (t < 0 ? t + span : t) + low;
}

// Calls handler(update) with the instance as "this" for every update event
// of the entity's space: "onLogicUpdate" (game time, stops while the space
// is paused) or "onFrameUpdate" (real time). The instance needs its owner_id.
function ListenToSpace(instance, entity, eventName, handler) {
    Trel.Connect(instance, "space", eventName, entity, null, function (owner, update) {
        handler.call(instance, update);
    });
}
