/*
 * Passes the service's calls on to the effect manager, or to free functions for the debug lines
 * and the target picking. The manager is looked up afresh on every call that needs it, so a call
 * made before CreateManager or after DestroyManager does nothing. One static object implements the
 * service, and installing it only hands out its address.
 */
#include "SpecialFXServices.h"

#include "DebugLines.h"
#include "SpecialFXMgr.h"
#include "SpecialFXService.h"
#include "TargetPicking.h"

namespace {

class CSpecialFXServiceImpl final : public ISpecialFXService {
public:
    void CreateManager() override
    {
        // A second call leaves the existing manager and its effects alone. The new pointer is not
        // kept here; GetInstance is how the other methods reach it.
        if (!CSpecialFXMgr::GetInstance())
            new CSpecialFXMgr();
    }
    void DestroyManager() override { delete CSpecialFXMgr::GetInstance(); }
    void CreateFromMessage(HOBJECT object, IMessageReader* message) override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->CreateFromMessage(object, message);
    }
    void ReadUpdate(HOBJECT object, IMessageReader* message) override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->ReadUpdate(object, message);
    }
    void Update() override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->Update();
    }
    void Clear() override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->Clear();
    }
    void OnObjectRemoved(HOBJECT object) override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->OnObjectRemoved(object);
    }
    void RestoreWaterTextures() override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->RestoreWaterTextures();
    }
    void SetWaterDetail(uint32_t shown, uint32_t shader) override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->SetWaterDetail(shown, shader);
    }
    void OnModelKey(HOBJECT object, int32_t count, const char* const* words) override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->OnModelKey(object, ModelKeyArgs{count, words});
    }
    void SetNearSwitches(const HOBJECT* nearObjects, size_t count) override
    {
        if (CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance())
            manager->SetNearSwitches(nearObjects, count);
    }
    // The leading :: picks the free function; without it the method would call itself without end.
    void DrawDebugLines() override { ::DrawDebugLines(); }
    uint64_t PickNextTarget() override { return ::PickNextTarget(); }
};

CSpecialFXServiceImpl g_SpecialFXService;

} // namespace

void InstallSpecialFXService()
{
    SetSpecialFXService(&g_SpecialFXService);
}

void UninstallSpecialFXService()
{
    // Clears the slot only while it still holds this object, so a service installed later by
    // someone else stays in place.
    if (GetSpecialFXService() == &g_SpecialFXService)
        SetSpecialFXService(nullptr);
}

ISpecialFXService* GetSpecialFXServiceImpl()
{
    return &g_SpecialFXService;
}
