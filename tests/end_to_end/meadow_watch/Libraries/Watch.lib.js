// Laid over the bundled game's data folder, reports what the end-to-end
// test checks in the meadow: which coin text stands at the coin counter's
// place when the meadow's first frame is drawn, and that the creature rises
// half a unit above the lowest it has been; then, or after 20 seconds in
// the meadow, it ends the game. The game's first connection to a space's
// events lends it a listener.
(function () {
    var connect = Trel.Connect;
    var watching = false;
    Trel.Connect = function (owner, kind, name, target) {
        if (!watching && kind === "space") {
            watching = true;
            Watch(owner, target);
        }
        return connect.apply(Trel, arguments);
    };

    function Watch(owner, target) {
        var frame = 0, seconds = 0, lowest = Infinity;
        connect.call(Trel, owner, "space", "onFrameUpdate", target, null, function (entity, update) {
            if (Trel.currentLevel !== "Meadow")
                return;
            frame += 1;
            seconds += update.dt;
            if (frame === 1) {
                // The hud updates after this space: look at it then.
                connect.call(Trel, owner, "space", "onFrameUpdate", target, "hud", function () {
                    if (frame === 1)
                        print("first meadow frame: " + CounterText() + "\n");
                });
            }
            var player = Trel.FindSpaceByName("main").FindEntityByName("Player");
            var y = player.transform.translation.y;
            lowest = Math.min(lowest, y);
            if (y > lowest + 0.5) {
                print("the creature rose\n");
                Trel.QuitGame();
            } else if (seconds > 20) {
                print("the creature stayed down\n");
                Trel.QuitGame();
            }
        });
    }

    function CounterText() {
        var hud = Trel.FindSpaceByName("hud");
        var at = hud.FindEntityByName("CoinCounter").transform.translation;
        for (var i = 0, text; (text = hud.FindEntityByName("Coins" + i)); ++i) {
            var there = text.transform.translation;
            if (there.x === at.x && there.y === at.y)
                return text.name;
        }
        return "no coin text";
    }
})();
