// One line on the standard output.
function Say(text) {
    print(text + "\n");
}
