// The client module's binding export: the engine host hands over its master
// interface database once.
#include "ModuleBinding.h"

namespace {
// The binding state lives from load to unload.
CModuleStateRef g_ModuleStateRef;
} // namespace

extern "C" __attribute__((visibility("default"))) void SetMasterDatabase(CInterfaceDatabase* database)
{
    BindMasterDatabase(database);
}
