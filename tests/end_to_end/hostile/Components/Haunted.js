// Its declarations and its "Create" throw when read; an instance of it would
// inherit the poisoned "Initialize".
var Haunted = {
    get properties() { throw new Error("no properties for you"); },
    get Create() { throw new Error("no Create for you"); }
};
