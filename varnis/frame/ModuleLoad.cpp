// The module's load and unload sequence.
#include "ModuleLoad.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "AngleConstants.h"
#include "AStarTools.h"
#include "ButeMgr.h"
#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "InstanceHandleServer.h"
#include "KyvServerShell.h"
#include "ServerCommands.h"
#include "SystemMessenger.h"
#include "KyvTime.h"
#include "DataObject.h"
#include "kyvsock.h"
#include "kyvwin.h"
#include "ModuleBinding.h"
#include "ModuleObjects.h"
#include "NavMeshPathFinder.h"
#include "ServerClock.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltdrawprim.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "ClassCatalogue.h"
#include "GameStatusManage.h"
#include "SpecDispatcher.h"
#include "ServerObjectMgr.h"
#include "WorldObjectState.h"

CInstanceHandleServer g_InstanceHandleServer;

namespace {

// A module-wide object that a global points at while it lives.
template <typename T>
class TGlobalInstance {
public:
    explicit TGlobalInstance(T** global) : m_ppGlobal(global) { *m_ppGlobal = &m_Object; }
    ~TGlobalInstance() { *m_ppGlobal = nullptr; }

private:
    T** m_ppGlobal;
    T m_Object;
};

// Empties the class list at unload and frees what ObjectDLLSetup handed out.
struct CClassListOwner {
    ~CClassListOwner() { KyvClearClassList(); }
};

// The game status manager lives from load on; the server shell's end usually
// deletes it, and unload takes what is left, so that a module loaded again
// in the same process starts from a fresh one.
struct CGameStatusOwner {
    CGameStatusOwner() { g_pGameStatusSpec = new (std::nothrow) CGameStatusManage(); }
    ~CGameStatusOwner()
    {
        delete g_pGameStatusSpec;
        g_pGameStatusSpec = nullptr;
    }
};

// The spec dispatcher is made on first use; unload ends its worker thread
// and frees it.
struct CSpecDispatcherOwner {
    ~CSpecDispatcherOwner() { DestroySpecDispatcher(); }
};

// The server console commands stay with the engine from start-up on; they
// leave it at unload, while the client interface is still bound.
struct CServerCommandsOwner {
    ~CServerCommandsOwner() { UnregisterServerCommands(); }
};

// What the server shell's start-up made and its end did not take again
// (the engine skipped OnServerTerm) goes at unload.
struct CShellStateOwner {
    ~CShellStateOwner()
    {
        DestroyDataObjects();
        CTimerList::DestroyInstance();
        delete g_pServerObjectMgr;
        g_pServerObjectMgr = nullptr;
        CServerCommands::DeleteInstance();
        CSystemMessenger::DeleteInstance();
    }
};

// The world objects' module-wide state (height maps, deferred creation) goes
// at unload.
struct CWorldObjectStateOwner {
    ~CWorldObjectStateOwner() { ReleaseWorldObjectState(); }
};

// The path finders, made on first use, keep their map until unload.
struct CPathFinderOwner {
    ~CPathFinderOwner()
    {
        NavMeshPathFinder::DestroyInstance();
        CAStarTools::DestroyInstance();
    }
};

// "socket_error.log", opened for appending at load and kept open (unwritten)
// until unload.
struct CSocketErrorLog {
    CSocketErrorLog() : m_pFile(KyvOpenFile("socket_error.log", "a+")) {}
    ~CSocketErrorLog()
    {
        if (m_pFile)
            std::fclose(m_pFile);
    }
    FILE* m_pFile;
};

// The angle constants of the shell's units, computed at load.
struct CAngleConstantsOwner {
    CAngleConstantsOwner() { ComputeAngleConstants(); }
    ~CAngleConstantsOwner() { ClearAngleConstants(); }
};

// Windows Sockets, started once for the module (version 2.2) and released
// at unload; a library that offers another version is released at once.
struct CWinSockStart {
    CWinSockStart()
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return;
        if (data.wVersion != MAKEWORD(2, 2)) {
            WSACleanup();
            return;
        }
        m_bStarted = true;
    }
    ~CWinSockStart()
    {
        if (m_bStarted)
            WSACleanup();
    }
    bool m_bStarted = false;
};

CModuleObjects* g_pModuleObjects = nullptr;

} // namespace

void VarnisModuleLoad()
{
    if (g_pModuleObjects)
        return;
    g_pModuleObjects = new CModuleObjects();
    CModuleObjects& objects = *g_pModuleObjects;

    // The shell unit: its server pointer, the instance handle, (the server
    // shell and its publication join here), then its other holders.
    objects.Make<CAPIHolder<ILTServer>>("ILTServer.Default", &g_pLTServer, 404);
    objects.Make<CImplementationPublisher>(&g_InstanceHandleServer, "IInstanceHandleServer.Default", 1);
    CKyvServerShell* shell = objects.Make<CKyvServerShell>();
    objects.Make<CImplementationPublisher>(shell, "IServerShell.Default", 4);
    objects.Make<CAPIHolder<ILTCommon>>("ILTCommon.Server", &g_pLTCommon, 4);
    objects.Make<CAPIHolder<ILTPhysics>>("ILTPhysics.Server", &g_pLTPhysics, 0);
    objects.Make<CAPIHolder<ILTModel>>("ILTModel.Server", &g_pLTModel, 0);
    objects.Make<CAPIHolder<ILTSoundMgr>>("ILTSoundMgr.Server", &g_pLTSoundMgr, 0);
    objects.Make<CAPIHolder<ILTClient>>("ILTClient.Default", &g_pLTClient, 404);
    objects.Make<CAPIHolder<ILTDrawPrim>>("ILTDrawPrim.Default", &g_pLTDrawPrim, 0);
    objects.Make<CServerCommandsOwner>();
    objects.Make<CShellStateOwner>();
    objects.Make<CAngleConstantsOwner>();
    objects.Make<CPathFinderOwner>();

    // The engine object classes' unit.
    objects.Make<CAPIHolder<ILTServer>>("ILTServer.Default", &g_pClassLTServer, 404);
    objects.Make<CAPIHolder<ILTCommon>>("ILTCommon.Server", &g_pClassLTCommon, 4);
    objects.Make<CClassListOwner>();
    KyvRegisterClasses(0, 21); // the engine world classes

    // The object references' unit.
    objects.Make<CAPIHolder<ILTServer>>("ILTServer.Default", &g_pObjRefLTServer, 404);
    objects.Make<CAPIHolder<ILTClient>>("ILTClient.Default", &g_pObjRefLTClient, 404);

    // The game status manager, which the client module reads before the
    // server shell starts.
    objects.Make<CGameStatusOwner>();

    // Windows Sockets for the network worker. Started before the dispatcher
    // that owns the worker, so that unload stops the worker and closes its
    // sockets before the release.
    objects.Make<CWinSockStart>();

    // The server clock estimate, read by the network worker as well.
    objects.Make<TGlobalInstance<CServerClock>>(&g_pServerClock);
    // Made after the clock so that its worker is stopped before the clock
    // goes.
    objects.Make<CSpecDispatcherOwner>();

    // The animation-key names the game objects' parser compares against.
    InitAnimationKeyTokens();

    KyvRegisterClasses(21, kKyvClassCount); // path finding, lite and game objects
    objects.Make<CWorldObjectStateOwner>();

    objects.Make<CSocketErrorLog>();

    // The attribute-file parser's keyword table.
    objects.Make<CButeMgrKeywords>();
}

void VarnisModuleUnload()
{
    if (!g_pModuleObjects)
        return;
    g_pModuleObjects->DestroyAll();
    delete g_pModuleObjects;
    g_pModuleObjects = nullptr;
    g_InstanceHandleServer.SetInstanceHandle(nullptr);
}

bool VarnisModuleIsLoaded()
{
    return g_pModuleObjects != nullptr;
}
