// Runs after the broken library, then ends the game after its first frame.
print("the next library ran\n");
Trel.QuitGame();
