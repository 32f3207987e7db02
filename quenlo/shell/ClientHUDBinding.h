// The widget toolkit's seams bound to the client: the shell's services from
// the module's load, the engine's interfaces once the engine has handed them
// over, and the toolkit torn down at the module's unload.
#pragma once

class IHUDClient;

// The shell's services to the toolkit: sounds through the client's
// sound-sample manager, the main window for the clipboard and input method.
IHUDClient* GetClientHUDServices();

// SetHUDClient with the shell's services.
void BindHUDToClient();
// SetHUDEngine with the engine interfaces the module's holders received.
void BindHUDToEngine();
// ShutdownHUDLibrary, then both seams cleared, so that a module loaded again
// starts with a toolkit of its own.
void UnbindHUD();
