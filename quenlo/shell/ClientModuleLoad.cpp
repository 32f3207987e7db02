// The client module's load and unload sequence.
#include "ClientModuleLoad.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "AttachmentModelCache.h"
#include "ButeMgr.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "CursorMgr.h"
#include "Datalayer.h"
#include "GameOptionStore.h"
#include "HeightMap.h"
#include "KeyInput.h"
#include "KyvClientShell.h"
#include "KyvTime.h"
#include "MusicMgr.h"
#include "NavMeshTester.h"
#include "RouteFinder.h"
#include "ModuleBinding.h"
#include "ModuleObjects.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "SystemMessage.h"
#include "SystemSetting.h"
#include "WalkMapTool.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltdrawprim.h"
#include "iltfontmanager.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltrendermgr.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "ilttexinterface.h"
#include "iltvideomgr.h"
#include "iltwidgetmanager.h"

namespace {

// The teardowns the layers above asked for, in the order they asked.
std::vector<void (*)()>& UnloadTeardowns()
{
    // Built on the first call, so the list is ready even for a caller that runs during another
    // source's static initialisation.
    static std::vector<void (*)()> teardowns;
    return teardowns;
}

// The client's singletons that are made on first use: they go at unload,
// the subscribers before the Datalayer they unsubscribe from.
struct CClientSingletonsOwner {
    // The timer list is made at load and not on first use, and the destructor lets it go near the
    // end, so that teardowns can still take their timers off it.
    CClientSingletonsOwner() { CTimerList::CreateInstance(); }
    ~CClientSingletonsOwner()
    {
        // A teardown may ask for another: each runs once.
        std::vector<void (*)()>& teardowns = UnloadTeardowns();
        // Taking from the back gives the reverse order: with A and then B added, B runs first, and
        // if B adds C, C runs before A. The entry is popped before the call because a teardown may
        // grow the vector, which would invalidate an iterator held across it.
        while (!teardowns.empty()) {
            void (*teardown)() = teardowns.back();
            teardowns.pop_back();
            teardown();
        }
        quenlo::CAStarTools::DestroyInstance();
        DestroyClientGameSystems();
        CPlayerController::DestroyInstance();
        CCursorMgr::Destroy();
        HeightMap::DestroyInstance();
        CVideoPlayer::DestroyInstance();
        NavMeshTester::DestroyInstance();
        CRouteFinder::DestroyInstance();
        CAttachmentModelCache::DestroyInstance();
        ClearPlayerStatus();
        // The option stores go back to their defaults, unbound.
        g_DefGameOptionStore = GameOptionStore();
        g_GameOptionStore = GameOptionStore();
        g_DefShowGuideStore = ShowGuideStore();
        g_ShowGuideStore = ShowGuideStore();
        CSystemMessage::DeleteInstance();
        ResetClientInputState();
        Datalayer::DestroyInstance();
        CTimerList::DestroyInstance();
        // The toolkit and the working pointers stay until here, so that a destructor run above can
        // still read g_pLTClient and its companions.
        UnbindHUD();
        ClearWorkingInterfaces();
    }
};

// Owns what the load makes and doubles as the loaded flag that the load, the unload and
// QuenloModuleIsLoaded test.
CModuleObjects* g_pModuleObjects = nullptr;
// This pointer and the next are borrowed: the objects belong to g_pModuleObjects and must not be
// deleted through them.
CKyvClientShell* g_pLoadedShell = nullptr;
CInstanceHandleClient* g_pLoadedInstanceHandle = nullptr;

} // namespace

void AtClientModuleUnload(void (*teardown)())
{
    std::vector<void (*)()>& teardowns = UnloadTeardowns();
    // Null is ignored, and duplicates are found by function address. A teardown leaves the list
    // when it runs, so after a reload it has to be added again.
    if (teardown && std::find(teardowns.begin(), teardowns.end(), teardown) == teardowns.end())
        teardowns.push_back(teardown);
}

void QuenloModuleLoad()
{
    if (g_pModuleObjects)
        return;
    // The objects are destroyed last made first, so the order of the Make calls below is also the
    // unload order read backwards; moving one changes both.
    g_pModuleObjects = new CModuleObjects();
    CModuleObjects& objects = *g_pModuleObjects;

    // Torn down last: the singletons the client makes after the load.
    objects.Make<CClientSingletonsOwner>();
    // Only the service seam is bound here. It needs nothing from the engine, whose interface
    // globals are still to be filled through the holders below.
    BindHUDToClient();
    // The machine settings file, open before any window reads it.
    objects.Make<CSystemSetting>();
    // The attribute-file parser's keyword table: this module carries its own.
    objects.Make<CButeMgrKeywords>();

    // Each holder gets the address of its global, not a value, because the engine supplies the
    // interface later, when it binds the module. Made ahead of the shell, the holders also outlast
    // it at unload.
    objects.Make<CAPIHolder<ILTCommon>>("ILTCommon.Client", &g_pILTCommon, 4);
    objects.Make<CAPIHolder<ILTPhysics>>("ILTPhysics.Client", &g_pILTPhysics, 0);
    objects.Make<CAPIHolder<ILTModelClient>>("ILTModelClient.Default", &g_pILTModel, 0);
    objects.Make<CAPIHolder<ILTDrawPrim>>("ILTDrawPrim.Default", &g_pILTDrawPrim, 0);
    objects.Make<CAPIHolder<ILTClientSoundMgr>>("ILTClientSoundMgr.Default", &g_pILTSoundMgr, 0);
    objects.Make<CAPIHolder<ILTWidgetManager>>("ILTWidgetManager.Default", &g_pILTWidgetManager, 0);
    objects.Make<CAPIHolder<ILTRenderMgr>>("ILTRenderMgr.Default", &g_pILTRenderMgr, 0);
    objects.Make<CAPIHolder<ILTServer>>("ILTServer.Default", &g_pILTServer, 404);
    objects.Make<CAPIHolder<ILTVideoMgr>>("ILTVideoMgr.Default", &g_pILTVideoMgr, 0);
    objects.Make<CAPIHolder<ILTFontManager>>("ILTFontManager.Default", &g_pILTFontManager, 0);
    objects.Make<CAPIHolder<ILTTexInterface>>("ILTTexInterface.Default", &g_pILTTexInterface, 0);
    objects.Make<CAPIHolder<ILTClient>>("ILTClient.Default", &g_pILTClient, 404);

    // The object is made before its publisher, so at unload the publisher goes first, while the
    // object it names still exists. The shell and its publisher below follow the same rule.
    g_pLoadedInstanceHandle = objects.Make<CInstanceHandleClient>();
    objects.Make<CImplementationPublisher>(g_pLoadedInstanceHandle, "IInstanceHandleClient.Default", 4);
    // Made before the shell, so it is still there while the shell is being destroyed.
    objects.Make<CAudioManager>();
    g_pLoadedShell = objects.Make<CKyvClientShell>();
    objects.Make<CImplementationPublisher>(g_pLoadedShell, "IClientShell.Default", 4);
}

void QuenloModuleUnload()
{
    if (!g_pModuleObjects)
        return;
    // Cleared before anything is destroyed, so code that runs during the teardown gets null from
    // the getters and not a shell that is partly gone.
    g_pLoadedShell = nullptr;
    g_pLoadedInstanceHandle = nullptr;
    // CClientSingletonsOwner was made first and goes last, so the teardowns it runs find the
    // shell, its publisher and the holders already destroyed.
    g_pModuleObjects->DestroyAll();
    delete g_pModuleObjects;
    // Nulled only after DestroyAll: until then QuenloModuleIsLoaded still answers true, and a load
    // asked for during the teardown returns at once.
    g_pModuleObjects = nullptr;
}

bool QuenloModuleIsLoaded()
{
    return g_pModuleObjects != nullptr;
}

CKyvClientShell* GetLoadedClientShell()
{
    return g_pLoadedShell;
}

CInstanceHandleClient* GetLoadedInstanceHandle()
{
    return g_pLoadedInstanceHandle;
}
