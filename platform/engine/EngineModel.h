// Inside the engine: the model interface (ILTModel), answered from the model
// files that tests register.
#pragma once

#include "KyvEngine.h"
#include "iltmodel.h"

class CEngineModel final : public ILTModel {
public:
    explicit CEngineModel(CKyvEngine::Impl* engine) : m_pEngine(engine) {}
    const char* GetClassName() override;
    LTRESULT GetSocket(HOBJECT object, const char* name, HMODELSOCKET* socket) override;
    LTRESULT GetSocketTransform(HOBJECT object, HMODELSOCKET socket, LTransform* transform, bool world) override;
    LTRESULT GetAnimationLength(HOBJECT object, HMODELANIM animation, uint32_t* length) override;
    LTRESULT GetMainTracker(HOBJECT object, ANIMTRACKERID* tracker) override;
    LTRESULT SetAnimationTime(HOBJECT object, ANIMTRACKERID tracker, uint32_t time) override;
    LTRESULT ApplyModelRecord(HOBJECT object, ObjectCreateStruct* record) override;

private:
    CKyvEngine::Impl* m_pEngine;
};
