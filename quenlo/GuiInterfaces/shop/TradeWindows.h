// The trade windows as the client shell reaches them (ITradeWindowService):
// installed when the module loads.
#pragma once

void BindTradeWindows();
void UnbindTradeWindows();
