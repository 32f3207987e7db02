// Inside the engine: the interface both sides share (ILTCommon).
#pragma once

#include "KyvEngine.h"
#include "iltcommon.h"

// Gives the server and client sides one object for messages, object flags and object queries. It
// holds nothing but a pointer to the shared engine state, so both sides work on the same data.
class CEngineCommon final : public ILTCommon {
public:
    // Only stores the pointer: Impl holds this object as a member, so the engine is still being
    // constructed at this point.
    explicit CEngineCommon(CKyvEngine::Impl* engine) : m_pEngine(engine) {}
    const char* GetClassName() override { return "CLTCommon"; }
    LTRESULT CreateMessage(IMessageWriter** message) override;
    LTRESULT SetObjectFlags(HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask) override;
    LTRESULT GetObjectFlags(HOBJECT object, uint32_t kind, uint32_t* flags) override;
    LTRESULT GetObjectFlagChanges(uint64_t* count) override;
    LTRESULT GetObjectPlacements(uint64_t* count) override;
    LTRESULT GetObjectType(HOBJECT object, uint32_t* type) override;
    LTRESULT QueryObjectItem(HOBJECT object, uint32_t value, uint32_t* item) override;
    LTRESULT QueryObjectItemB(HOBJECT object, uint32_t value, uint32_t* item) override;
    LTRESULT SetObjectFilenames(HOBJECT object, ObjectCreateStruct* record) override;
    LTRESULT SetObjectFile(HOBJECT object, uint32_t kind, uint32_t index, const char* name) override;
    LTRESULT GetObjectVectorValue(HOBJECT object, LTVector* value) override;
    LTRESULT GetModelAnimUserDims(HOBJECT object, LTVector* dims, HMODELANIM animation) override;

private:
    // Not owned; it points back to the Impl that contains this object.
    CKyvEngine::Impl* m_pEngine;
};
