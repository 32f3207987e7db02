// The client module's load.
#include "ClientModuleLoad.h"

void QuenloModuleLoad() { ClientModuleLoad(); }
