// The small player windows as the client shell reaches them
// (IPlayerPanelService): installed when the module loads.
#pragma once

void BindPlayerPanelWindows();
void UnbindPlayerPanelWindows();
