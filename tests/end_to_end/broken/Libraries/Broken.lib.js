// A library that does not compile: the game reports it and goes on.
function Broken() {
    return [1, 2;
}
