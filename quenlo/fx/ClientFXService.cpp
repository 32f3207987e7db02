// The client effects as the client shell reaches them.
#include "ClientFXDB.h"
#include "ClientFXInstall.h"
#include "ClientFXMgr.h"
#include "ClientFXService.h"
#include "ClientInterfaces.h"
#include "FxInstanceMgr.h"

namespace {

// Forwards the shell's calls to two separate managers: world effects go through g_pFxInstanceMgr,
// interface effects through the CClientFXMgr singleton. World calls made while there is no world
// manager do nothing.
class CClientFXService final : public IClientFXService {
public:
    bool CreateWorldFX() override
    {
        const bool loaded = ClientFXDB::GetInstance().Load(g_pLTClient);
        // The constructor stores the new manager in g_pFxInstanceMgr, which is why the result of
        // new is not kept here. A manager is made even when the load failed; the return value
        // reports the load alone.
        if (!g_pFxInstanceMgr)
            new CFxInstanceMgr(g_pLTClient);
        return loaded;
    }
    void DestroyWorldFX() override
    {
        // Instances go before the database, because releasing them deletes their effects through
        // ClientFXDB and their keys point into its groups. The destructor also sets
        // g_pFxInstanceMgr back to null.
        delete g_pFxInstanceMgr;
        // The interface effects play groups of the database too.
        if (CFxInstanceMgr* screen = CClientFXMgr::GetInstance()->GetInstanceMgr())
            screen->ReleaseAll();
        ClientFXDB::GetInstance().Unload();
    }
    bool ReloadDatabase() override
    {
        // Every instance refers to groups of the database.
        CFxInstanceMgr* world = g_pFxInstanceMgr;
        // Reset puts the detail level back to 2 and the camera to null, so both are saved here and
        // set again after the load.
        const int32_t level = world ? world->GetDetailLevel() : 2;
        const HOBJECT camera = world ? world->GetCamera() : nullptr;
        if (world)
            world->ReleaseAll();
        if (CFxInstanceMgr* screen = CClientFXMgr::GetInstance()->GetInstanceMgr())
            screen->ReleaseAll();
        ClientFXDB& database = ClientFXDB::GetInstance();
        database.Unload();
        const bool loaded = database.Load(g_pLTClient);
        if (world) {
            world->Reset();
            world->SetCamera(camera);
            world->SetDetailLevel(level);
        }
        if (CFxInstanceMgr* screen = CClientFXMgr::GetInstance()->GetInstanceMgr())
            screen->SetCamera(CClientFXMgr::GetInstance()->GetCamera());
        return loaded;
    }

    void SetWorldCamera(HOBJECT camera) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->SetCamera(camera);
    }
    void UpdateWorldFX(bool active) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->UpdateClientFX(active);
    }
    void RenderWorldFX(bool active) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->RenderClientFX(active);
    }
    void OnEffectMessage(HOBJECT object, IMessageReader* message) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->OnEffectMessage(object, message);
    }
    // For callers that have already read the message's leading id byte; OnEffectMessage reads it
    // itself.
    void OnEffectMessageId(uint8_t id, HOBJECT object, IMessageReader* message) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->OnEffectMessageId(id, object, message);
    }
    void UpdateFxOfObject(HOBJECT object, HOBJECT camera) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->UpdateFxOfObject(object, camera);
    }
    // Marks the instances found as rendered by their owner. From then on the frame's own update
    // and render skip them, and the caller must drive them with UpdateFxOfObject and
    // RenderFxInstance.
    void CollectFxOfObject(HOBJECT object, std::vector<FxInstance*>& instances,
                           std::vector<HOBJECT>& objects) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->CollectFxOfObject(object, &instances, objects);
    }
    void RenderFxInstance(FxInstance* instance, HOBJECT camera) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->RenderInstance(instance, camera);
    }
    void RemoveFxOfObject(HOBJECT object) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->RemoveFxOfObject(object);
    }
    // Releases the active instances; those still pending join at the next update.
    void ClearWorldFX() override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->ClearAll();
    }
    void PlayFx(const char* name, uint32_t flags, HOBJECT parent, const LTVector& position,
                const LTRotation& rotation, uint32_t lastPassThrough) override
    {
        if (!g_pFxInstanceMgr)
            return;
        // The instance is started at once and its pointer is not handed out, so a later stop has
        // to go by name or by parent.
        FxCreateRecord record = MakeFxCreateRecord(name, flags, position, rotation);
        record.m_hParent = parent;
        record.m_nLastPassThrough = lastPassThrough;
        g_pFxInstanceMgr->Create(record, true, false);
    }
    void SetViewDistanceLevel(int32_t level) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->SetViewDistanceLevel(level);
    }
    // Changes the distance in use without remembering the level, so RestoreViewDistance can return
    // to the one given to SetViewDistanceLevel.
    void ApplyViewDistanceLevel(int32_t level) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->ApplyViewDistanceLevel(level);
    }
    void RestoreViewDistance() override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->RestoreViewDistance();
    }
    // The 2 matches the level a new manager starts with.
    int32_t GetDetailLevel() override { return g_pFxInstanceMgr ? g_pFxInstanceMgr->GetDetailLevel() : 2; }
    void SetDetailLevel(int32_t level) override
    {
        if (g_pFxInstanceMgr)
            g_pFxInstanceMgr->SetDetailLevel(level);
    }

    bool InitInterfaceFX() override { return CClientFXMgr::GetInstance()->Init(); }
    void RenderInterfaceFX() override { CClientFXMgr::GetInstance()->RenderInterfaceFX(); }
    void TermInterfaceFX() override { CClientFXMgr::GetInstance()->Term(); }
    void ShutdownInterfaceFX() override { CClientFXMgr::GetInstance()->Shutdown(); }
    bool LoadFxSection(const char* prefix) override { return CClientFXMgr::GetInstance()->LoadFxSection(prefix); }
    FxInstance* CreateInterfaceFXAt(const char* name, const LTVector& screenPoint) override
    {
        // GetInterfaceFXPos converts in place, hence the copy. No link is passed, so
        // CreateInterfaceFX returns the instance itself.
        LTVector position = screenPoint;
        CClientFXMgr::GetInstance()->GetInterfaceFXPos(&position);
        return CClientFXMgr::GetInstance()->CreateInterfaceFX(nullptr, name, position, false);
    }
};

CClientFXService g_Service;

} // namespace

void InstallClientFXService()
{
    SetClientFXService(&g_Service);
}

void UninstallClientFXService()
{
    // Takes the service out only while it is still the installed one, so another service set in
    // the meantime stays.
    if (GetClientFXService() == &g_Service)
        SetClientFXService(nullptr);
}
