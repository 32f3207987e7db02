/*
 * Gives the shell an effects service it can call without testing for null. The getter returns the
 * installed pointer or, while that is null, a shared object whose methods do nothing and whose
 * target pick answers 0. Callers that must know the difference ask IsSpecialFXServiceInstalled.
 * The installed service is not owned, and setting null brings the idle object back.
 */
#include "SpecialFXService.h"

namespace {

// Stands in while no effects are installed: the shell's tests run without
// the layer above it.
class CNoSpecialFX final : public ISpecialFXService {
public:
    void CreateManager() override {}
    void DestroyManager() override {}
    void CreateFromMessage(HOBJECT, IMessageReader*) override {}
    void ReadUpdate(HOBJECT, IMessageReader*) override {}
    void Update() override {}
    void Clear() override {}
    void OnObjectRemoved(HOBJECT) override {}
    void RestoreWaterTextures() override {}
    void SetWaterDetail(uint32_t, uint32_t) override {}
    void OnModelKey(HOBJECT, int32_t, const char* const*) override {}
    void SetNearSwitches(const HOBJECT*, size_t) override {}
    void DrawDebugLines() override {}
    uint64_t PickNextTarget() override { return 0; }
};

CNoSpecialFX g_NoSpecialFX;
ISpecialFXService* g_pSpecialFXService = nullptr;

} // namespace

void SetSpecialFXService(ISpecialFXService* service)
{
    g_pSpecialFXService = service;
}

ISpecialFXService* GetSpecialFXService()
{
    return g_pSpecialFXService ? g_pSpecialFXService : &g_NoSpecialFX;
}

bool IsSpecialFXServiceInstalled()
{
    return g_pSpecialFXService != nullptr;
}
