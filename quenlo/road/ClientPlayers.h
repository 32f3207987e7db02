// The scripted players' seat in the client: the module's load binds them,
// its unload lets them go. Bound, the GUI root makes the login road and the
// chaos player's hand with the HUD and ends them with it.
#pragma once

void BindClientPlayers();
void UnbindClientPlayers();
