// Inside the engine: the draw-primitive interface (ILTDrawPrim). Draw states
// go to the client call record, in order with the client's render calls;
// every list drawn is kept, with its texture, for tests to read (or only
// counted).
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "KyvEngine.h"
#include "iltdrawprim.h"

struct CEngineClientState;

class CEngineDrawPrim final : public ILTDrawPrim {
public:
    explicit CEngineDrawPrim(CEngineClientState* record) : m_pRecord(record) {}
    const char* GetClassName() override;

    LTRESULT SetPrimStateA(uint32_t value) override { return Record("SetPrimStateA", value); }
    LTRESULT SetPrimStateB(uint32_t value) override { return Record("SetPrimStateB", value); }
    LTRESULT SetPrimStateC(uint32_t value) override { return Record("SetPrimStateC", value); }
    LTRESULT SetPrimStateD(uint32_t value) override { return Record("SetPrimStateD", value); }
    LTRESULT SetPrimStateE(uint32_t value) override { return Record("SetPrimStateE", value); }
    LTRESULT SetPrimStateF(uint32_t value) override { return Record("SetPrimStateF", value); }
    LTRESULT SetPrimStateG(uint32_t value) override { return Record("SetPrimStateG", value); }
    LTRESULT SetPrimStateH(uint32_t value) override { return Record("SetPrimStateH", value); }
    LTRESULT SetPrimStateI(uint32_t value) override { return Record("SetPrimStateI", value); }
    LTRESULT SetTexture(HTEXTURE texture) override;
    LTRESULT DrawPrimListA(const LT_POLYF4* quads, uint32_t count) override;
    LTRESULT DrawPrimListB(const LT_POLYGT4* quads, uint32_t count) override;
    LTRESULT DrawPrimListC(const LT_POLYGT3* triangles, uint32_t count) override;
    LTRESULT DrawLines(const LT_LINEF* lines, uint32_t count) override;
    LTRESULT SetRenderTarget(int32_t target) override;
    LTRESULT BindEffect(const LT_POLYGT4* quad, uint32_t effect) override;

    std::vector<CRecordedDraw> GetRecorded() const;
    void ClearRecorded();
    void SetRecording(bool keepPrimitives);
    // The depth buffer was cleared: later draws start a new depth pass.
    void ClearDepth();
    bool IsKeeping() const;
    uint64_t GetDrawCallCount() const;

private:
    LTRESULT Record(const char* call, uint32_t value);
    template <typename Prim>
    LTRESULT Draw(EDrawKind kind, const Prim* prims, uint32_t count, std::vector<Prim> CRecordedDraw::*list);

    CEngineClientState* m_pRecord;
    // The draw state is set and read on every call: each part stands alone,
    // and only the kept lists take the lock.
    std::atomic<HTEXTURE> m_hTexture{nullptr};
    std::atomic<int32_t> m_RenderTarget{-1};
    std::atomic<uint32_t> m_Effect{0};
    std::atomic<uint32_t> m_DepthPass{0};
    std::atomic<bool> m_bKeep{true};
    std::atomic<uint64_t> m_DrawCalls{0};
    mutable std::mutex m_Lock;
    std::vector<CRecordedDraw> m_Recorded;
};
