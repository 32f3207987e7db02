// The module's load and unload sequence. Everything the module builds before
// the engine calls it is built here, in one fixed order, and destroyed again
// in reverse order at unload, so that a module can be loaded, unloaded and
// loaded again in one process.
#pragma once

// Runs the load steps; a second call while loaded does nothing.
void VarnisModuleLoad();
// Destroys what the load built, last built first.
void VarnisModuleUnload();
bool VarnisModuleIsLoaded();
