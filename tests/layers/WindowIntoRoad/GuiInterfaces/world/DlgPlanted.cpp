#include "DlgPlanted.h"
#include "ClientWorldRoad.h"
