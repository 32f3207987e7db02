#include "SpecObjectCalls.h"

#include "ServerObjectMgr.h"

void CSpecObjectCalls::AddActiveModel(uint64_t modelId, const ModelInfoEntry& record)
{
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->AddActiveModel(modelId, record);
}

const ModelInfoEntry* CSpecObjectCalls::FindActiveModelEntry(uint64_t modelId)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetActiveModelData(modelId) : nullptr;
}

void CSpecObjectCalls::UpdateActiveModel(uint64_t modelId, const ModelInfoEntry& record)
{
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->ReplaceActiveModelData(modelId, record);
}

namespace {
CSpecObjectCalls g_DefaultCalls;
CSpecObjectCalls* g_pCalls = &g_DefaultCalls;
} // namespace

CSpecObjectCalls& SpecObjectCalls()
{
    return *g_pCalls;
}

void SetSpecObjectCalls(CSpecObjectCalls* calls)
{
    g_pCalls = calls ? calls : &g_DefaultCalls;
}
