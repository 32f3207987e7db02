// Inside the engine: the draw-primitive interface (ILTDrawPrim). Its calls go
// to the client call record, in order with the client's render calls.
#pragma once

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
    LTRESULT DrawPrim(const LT_POLYGT4* quads, uint32_t count) override;

private:
    LTRESULT Record(const char* call, uint32_t value);

    CEngineClientState* m_pRecord;
};
