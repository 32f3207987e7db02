// The world screen's framework windows as the client shell reaches them
// (IWorldWindowService): installed when the module loads.
#pragma once

void BindWorldWindows();
void UnbindWorldWindows();
