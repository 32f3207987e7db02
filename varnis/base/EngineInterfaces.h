// The module's engine interface pointers. Each is filled by an interface
// holder once the engine's master database is bound, and is null before;
// none of them leaves the module.
#pragma once

class ILTServer;
class ILTCommon;
class ILTPhysics;
class ILTModel;
class ILTSoundMgr;
class ILTClient;
class ILTDrawPrim;

// The shell's pointers, used by all subsystems of the module.
extern ILTServer* g_pLTServer;     // "ILTServer.Default" 404
extern ILTCommon* g_pLTCommon;     // "ILTCommon.Server" 4
extern ILTPhysics* g_pLTPhysics;   // "ILTPhysics.Server" 0
extern ILTModel* g_pLTModel;       // "ILTModel.Server" 0
extern ILTSoundMgr* g_pLTSoundMgr; // "ILTSoundMgr.Server" 0
extern ILTClient* g_pLTClient;     // "ILTClient.Default" 404
extern ILTDrawPrim* g_pLTDrawPrim; // "ILTDrawPrim.Default" 0, never called here

// The engine object classes' own pointers.
extern ILTServer* g_pClassLTServer; // "ILTServer.Default" 404
extern ILTCommon* g_pClassLTCommon; // "ILTCommon.Server" 4

// The object references' own pointers.
extern ILTServer* g_pObjRefLTServer; // "ILTServer.Default" 404
extern ILTClient* g_pObjRefLTClient; // "ILTClient.Default" 404
