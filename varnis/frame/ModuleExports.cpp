// Placeholder: the module binding lands with the frame's interface database.
#include "VarnisExport.h"

VARNIS_EXPORT void SetMasterDatabase(void* database)
{
    (void)database;
}
