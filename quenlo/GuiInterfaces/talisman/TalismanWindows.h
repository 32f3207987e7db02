// The talisman windows as the client shell reaches them
// (ITalismanWindowService): installed when the module loads.
#pragma once

void BindTalismanWindows();
void UnbindTalismanWindows();
