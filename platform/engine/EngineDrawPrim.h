// Inside the engine: the draw-primitive interface (ILTDrawPrim), which keeps
// every list drawn, with its texture, for tests to read (or only counts it).
#pragma once

#include <mutex>
#include <vector>

#include "KyvEngine.h"
#include "iltdrawprim.h"

class CEngineDrawPrim final : public ILTDrawPrim {
public:
    const char* GetClassName() override;

    LTRESULT SetTexture(HTEXTURE texture) override;
    LTRESULT DrawPrimListA(const LT_POLYF4* quads, uint32_t count) override;
    LTRESULT DrawPrimListB(const LT_POLYGT4* quads, uint32_t count) override;
    LTRESULT DrawPrimListC(const LT_POLYGT3* triangles, uint32_t count) override;

    std::vector<CRecordedDraw> GetRecorded() const;
    void ClearRecorded();
    void SetRecording(bool keepPrimitives);
    uint64_t GetDrawCallCount() const;

private:
    template <typename Prim>
    LTRESULT Draw(EDrawKind kind, const Prim* prims, uint32_t count, std::vector<Prim> CRecordedDraw::*list);

    mutable std::mutex m_Lock;
    HTEXTURE m_hTexture = nullptr;
    bool m_bKeep = true;
    uint64_t m_DrawCalls = 0;
    std::vector<CRecordedDraw> m_Recorded;
};
