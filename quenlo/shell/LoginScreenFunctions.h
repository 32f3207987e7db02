// What the login window and the login screens' scripts share: hiding the
// other login windows, the camera distance of the login stages and the
// character model's visibility.
#pragma once

#include <cstdint>

class CHUDWindow;

// On the login screen, hides every visible top window but 'except' that is
// not on the screen's modal stack.
void HideAllLoginDialogs(CHUDWindow* except);

// While the game is in a login stage, gives the first camera the scripted
// controller's distance of the current screen.
void AdjustCameraDist();

// Shows or hides the player's engine object, then has the player controller
// ask the server shell for the same.
void ShowPlayer(int32_t show);
