// The world screen's head-up display as the client shell reaches it
// (IWorldHUDService): installed by the module's load, removed at unload.
#pragma once

void BindWorldHUD();
void UnbindWorldHUD();
