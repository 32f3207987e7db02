// Load and unload of the shared module itself. Only libVarnis.so carries this
// file; tests that link the module's code statically load and unload by hand.
#include "ModuleLoad.h"

__attribute__((constructor)) static void OnModuleLoad()
{
    VarnisModuleLoad();
}

__attribute__((destructor)) static void OnModuleUnload()
{
    VarnisModuleUnload();
}
