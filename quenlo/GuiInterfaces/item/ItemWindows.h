// The item windows as the client shell reaches them (IItemWindowService):
// installed when the module loads.
#pragma once

void BindItemWindows();
void UnbindItemWindows();
