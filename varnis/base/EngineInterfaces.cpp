// The module's engine interface pointers; the module load's holders fill
// them.
#include "EngineInterfaces.h"

ILTServer* g_pLTServer = nullptr;
ILTCommon* g_pLTCommon = nullptr;
ILTPhysics* g_pLTPhysics = nullptr;
ILTModel* g_pLTModel = nullptr;
ILTSoundMgr* g_pLTSoundMgr = nullptr;
ILTClient* g_pLTClient = nullptr;
ILTDrawPrim* g_pLTDrawPrim = nullptr;
ILTServer* g_pClassLTServer = nullptr;
ILTCommon* g_pClassLTCommon = nullptr;
ILTServer* g_pObjRefLTServer = nullptr;
ILTClient* g_pObjRefLTClient = nullptr;
