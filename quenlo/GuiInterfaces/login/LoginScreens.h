// The road into the game's windows as the client shell sees them: the
// module's load installs their service (the level-loading controller and the
// character screen's leave confirmation) and its unload removes it again.
#pragma once

// Makes the level-loading controller and installs the service; a second call
// while bound does nothing.
void BindLoginScreens();
// Removes the controller (stopping its thread) and the service.
void UnbindLoginScreens();

// Escape on the character screen: a Yes/No box asks whether to quit, Yes
// ends the game.
void ConfirmLeaveCharacterSelection();
