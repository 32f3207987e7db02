// A module that links the shared module, as the client module does, and
// defines SetMasterDatabase only: the host must take none of the shared
// module's exports (ObjectDLLSetup) for its own.
#include "DataTemplate.h"
#include "ModuleBinding.h"

namespace {
CModuleStateRef g_ModuleStateRef;
} // namespace

extern "C" __attribute__((visibility("default"))) void SetMasterDatabase(CInterfaceDatabase* database)
{
    BindMasterDatabase(database);
}

// Uses the shared module, so that the link to it stays.
extern "C" __attribute__((visibility("default"))) void KyvFreeSharedTables()
{
    FreeDataTemplate();
}
