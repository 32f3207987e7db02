// The client module's load and unload sequence: the interface holders, the
// instance handle and the client shell, published in the order the engine
// expects, and at unload the client's singletons, last made first. So the
// module can be loaded, unloaded and loaded again in one process.
#pragma once

// Runs the load steps; a second call while loaded does nothing.
void QuenloModuleLoad();
// Destroys what the load built and what the client made since, in reverse.
void QuenloModuleUnload();
bool QuenloModuleIsLoaded();

class CKyvClientShell;
class CInstanceHandleClient;
// The module's shell and instance handle while it is loaded; null otherwise.
CKyvClientShell* GetLoadedClientShell();
CInstanceHandleClient* GetLoadedInstanceHandle();
