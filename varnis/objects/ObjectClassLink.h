// The engine interfaces of the object-class code: its own holders of
// "ILTServer.Default" and "ILTCommon.Server", bound while the module is
// loaded (null until the engine's master database is set).
#pragma once

class ILTServer;
class ILTCommon;

extern ILTServer* g_pObjServer;
extern ILTCommon* g_pObjCommon;

// Module load and unload: the holders, then the class registrations with
// their computed defaults. Load twice without an unload does nothing more.
void KyvObjectClassesLoad();
void KyvObjectClassesUnload();
