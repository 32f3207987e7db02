// The draw-primitive interface: draws are recorded, not rasterised.
#include "EngineDrawPrim.h"

const char* CEngineDrawPrim::GetClassName()
{
    return "CLTDrawPrim";
}

LTRESULT CEngineDrawPrim::SetTexture(HTEXTURE texture)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_hTexture = texture;
    return LT_OK;
}

template <typename Prim>
LTRESULT CEngineDrawPrim::Draw(EDrawKind kind, const Prim* prims, uint32_t count,
                               std::vector<Prim> CRecordedDraw::*list)
{
    if (!prims && count)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    ++m_DrawCalls;
    if (!m_bKeep)
        return LT_OK;
    CRecordedDraw record;
    record.m_Kind = kind;
    record.m_hTexture = m_hTexture;
    record.m_Count = count;
    (record.*list).assign(prims, prims + count);
    m_Recorded.push_back(std::move(record));
    return LT_OK;
}

LTRESULT CEngineDrawPrim::DrawPrimListA(const LT_POLYF4* quads, uint32_t count)
{
    return Draw(EDrawKind::FlatQuads, quads, count, &CRecordedDraw::m_Flat);
}

LTRESULT CEngineDrawPrim::DrawPrimListB(const LT_POLYGT4* quads, uint32_t count)
{
    return Draw(EDrawKind::TexturedQuads, quads, count, &CRecordedDraw::m_Quads);
}

LTRESULT CEngineDrawPrim::DrawPrimListC(const LT_POLYGT3* triangles, uint32_t count)
{
    return Draw(EDrawKind::Triangles, triangles, count, &CRecordedDraw::m_Triangles);
}

std::vector<CRecordedDraw> CEngineDrawPrim::GetRecorded() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Recorded;
}

void CEngineDrawPrim::ClearRecorded()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Recorded.clear();
}

void CEngineDrawPrim::SetRecording(bool keepPrimitives)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bKeep = keepPrimitives;
    if (!keepPrimitives)
        m_Recorded.clear();
}

uint64_t CEngineDrawPrim::GetDrawCallCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_DrawCalls;
}
