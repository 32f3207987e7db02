// The module's binding export: the engine host hands over its master
// interface database once.
#include "ModuleBinding.h"
#include "VarnisExport.h"

VARNIS_EXPORT void SetMasterDatabase(CInterfaceDatabase* database)
{
    BindMasterDatabase(database);
}
