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
// A teardown for an object of the layers above that is made on first use and
// subscribes to the Datalayer: the next unload runs each teardown, last added
// first, before the Datalayer goes, so no subscriber outlives it. Adding a
// teardown already waiting does nothing.
void AtClientModuleUnload(void (*teardown)());

class CKyvClientShell;
class CInstanceHandleClient;
// The module's shell and instance handle while it is loaded; null otherwise.
CKyvClientShell* GetLoadedClientShell();
CInstanceHandleClient* GetLoadedInstanceHandle();
