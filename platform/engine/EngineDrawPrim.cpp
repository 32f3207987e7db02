// The draw-primitive interface: states and draws are recorded, not rasterised.
#include "EngineDrawPrim.h"

#include <cstdio>
#include <string>

#include "EngineClient.h"

// Turns draw calls into records that can be read back. State setters write to the client call
// record, while the texture, render target, pending effect and depth pass are also held in
// atomics. Draw copies those values and the primitives into one CRecordedDraw and appends it under
// m_Lock. With keeping turned off, draws are still counted but their primitives are dropped.
const char* CEngineDrawPrim::GetClassName()
{
    return "CLTDrawPrim";
}

LTRESULT CEngineDrawPrim::Record(const char* call, uint32_t value)
{
    m_pRecord->Log(call, " ", value);
    return LT_OK;
}

bool CEngineDrawPrim::IsKeeping() const
{
    return m_bKeep.load(std::memory_order_relaxed);
}

LTRESULT CEngineDrawPrim::SetTexture(HTEXTURE texture)
{
    if (IsKeeping())
        m_pRecord->Log(texture ? "SetTexture" : "SetTexture null");
    // Stored even when nothing is kept, so the first draw after keeping is turned back on still
    // carries the current texture.
    m_hTexture.store(texture, std::memory_order_relaxed);
    return LT_OK;
}

// The member pointer picks the record's list that matches Prim; DrawLines, for example, fills
// m_Lines and leaves the others empty. A null list with a count of 0 is accepted and counts as a
// draw.
template <typename Prim>
LTRESULT CEngineDrawPrim::Draw(EDrawKind kind, const Prim* prims, uint32_t count,
                               std::vector<Prim> CRecordedDraw::*list)
{
    if (!prims && count)
        return LT_INVALIDPARAMS;
    m_DrawCalls.fetch_add(1, std::memory_order_relaxed);
    // Reading and clearing in one step ties an effect to a single draw: after BindEffect with 7,
    // the next draw records 7 and the one after it 0. It comes before the keeping check, so a draw
    // that is not kept uses up the effect too.
    const uint32_t effect = m_Effect.exchange(0, std::memory_order_relaxed);
    if (!IsKeeping())
        return LT_OK;
    CRecordedDraw record;
    record.m_Kind = kind;
    record.m_hTexture = m_hTexture.load(std::memory_order_relaxed);
    record.m_RenderTarget = m_RenderTarget.load(std::memory_order_relaxed);
    record.m_Effect = effect;
    record.m_Count = count;
    record.m_DepthPass = m_DepthPass.load(std::memory_order_relaxed);
    (record.*list).assign(prims, prims + count);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Recorded.push_back(std::move(record));
    return LT_OK;
}

LTRESULT CEngineDrawPrim::DrawPrimListA(const LT_POLYF4* quads, uint32_t count)
{
    return Draw(EDrawKind::FlatQuads, quads, count, &CRecordedDraw::m_Flat);
}

LTRESULT CEngineDrawPrim::DrawPrimListB(const LT_POLYGT4* quads, uint32_t count)
{
    // The client call record shows the first quad's corners and texture
    // rectangle.
    if (quads && count && IsKeeping()) {
        const LT_VERTGT& a = quads[0].verts[0];
        const LT_VERTGT& c = quads[0].verts[2];
        char line[160];
        std::snprintf(line, sizeof(line), "DrawPrimListB %u (%g,%g)-(%g,%g) uv (%g,%g)-(%g,%g)", count, a.x, a.y,
                      c.x, c.y, a.u, a.v, c.u, c.v);
        m_pRecord->Log(line);
    }
    return Draw(EDrawKind::TexturedQuads, quads, count, &CRecordedDraw::m_Quads);
}

LTRESULT CEngineDrawPrim::DrawPrimListC(const LT_POLYGT3* triangles, uint32_t count)
{
    return Draw(EDrawKind::Triangles, triangles, count, &CRecordedDraw::m_Triangles);
}

LTRESULT CEngineDrawPrim::DrawLines(const LT_LINEF* lines, uint32_t count)
{
    return Draw(EDrawKind::Lines, lines, count, &CRecordedDraw::m_Lines);
}

LTRESULT CEngineDrawPrim::SetRenderTarget(int32_t target)
{
    m_pRecord->Log("SetRenderTarget ", target);
    m_RenderTarget.store(target, std::memory_order_relaxed);
    return LT_OK;
}

LTRESULT CEngineDrawPrim::BindEffect(const LT_POLYGT4* quad, uint32_t effect)
{
    if (!quad)
        return LT_INVALIDPARAMS;
    m_pRecord->Log("BindEffect ", effect);
    // Waits for the next draw; binding again before that replaces it. The quad is only checked for
    // null.
    m_Effect.store(effect, std::memory_order_relaxed);
    return LT_OK;
}

std::vector<CRecordedDraw> CEngineDrawPrim::GetRecorded() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Returns a copy made under the lock, so the caller can read it while other threads go on
    // drawing.
    return m_Recorded;
}

void CEngineDrawPrim::ClearDepth()
{
    // Draws already recorded keep their number: those before the first clear have 0, those after
    // it 1.
    m_DepthPass.fetch_add(1, std::memory_order_relaxed);
}

void CEngineDrawPrim::ClearRecorded()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Recorded.clear();
}

void CEngineDrawPrim::SetRecording(bool keepPrimitives)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bKeep.store(keepPrimitives, std::memory_order_relaxed);
    if (!keepPrimitives)
        m_Recorded.clear();
}

uint64_t CEngineDrawPrim::GetDrawCallCount() const
{
    return m_DrawCalls.load(std::memory_order_relaxed);
}
