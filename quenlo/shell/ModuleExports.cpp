// The client module's exports and its load and unload. Only libQuenlo.so
// carries this file; tests that link the client's code load and unload by
// hand.
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "ModuleBinding.h"

// The working interfaces by the names the sources both modules compile use
// (the message holder reaches the common interface as g_pLTCommon).
ILTClient* g_pLTClient = nullptr;
ILTCommon* g_pLTCommon = nullptr;
ILTPhysics* g_pLTPhysics = nullptr;

__attribute__((constructor)) static void OnModuleLoad()
{
    QuenloModuleLoad();
}

__attribute__((destructor)) static void OnModuleUnload()
{
    QuenloModuleUnload();
}

extern "C" __attribute__((visibility("default"))) void SetMasterDatabase(CInterfaceDatabase* database)
{
    BindMasterDatabase(database);
}
