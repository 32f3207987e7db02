// The client module's binding export: the engine host hands over its master
// interface database once.
#include "ModuleBinding.h"

extern "C" __attribute__((visibility("default"))) void SetMasterDatabase(CInterfaceDatabase* database)
{
    BindMasterDatabase(database);
}
