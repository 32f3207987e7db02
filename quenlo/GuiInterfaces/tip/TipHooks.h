// The tooltip hooks of GuiServiceHooks (GuiServices.h): the slot objects and
// the rich text reach the tip creators through them. The client module's
// load step binds them and its unload clears them.
#pragma once

void BindTipHooks();
void UnbindTipHooks();
