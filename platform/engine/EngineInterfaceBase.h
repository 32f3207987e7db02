// Inside the engine: what the server and the client interface share (the
// console, engine strings, files, the clock and object positions).
#pragma once

#include "KyvEngine.h"
#include "iltclient.h"
#include "iltserver.h"

// The implementations share one engine state; each interface is its own
// object so that each has exactly one IBase.
template <typename Interface>
class TEngineCSBase : public Interface {
public:
    explicit TEngineCSBase(CKyvEngine::Impl* engine) : m_pEngine(engine) {}

    void PrintToConsole(const char* format, ...) override;
    void DebugPrint(const char* format, ...) override;
    HCONSOLEVAR FindConsoleVariable(const char* name) override;
    float GetConsoleVariableFloat(HCONSOLEVAR variable) override;
    const char* GetConsoleVariableString(HCONSOLEVAR variable) override;
    LTRESULT SetConsoleVariable(const char* name, const char* value) override;
    LTRESULT GetConsoleVariableCount(uint32_t* count) override;
    HSTRING CreateString(const char* text) override;
    const char* GetStringData(HSTRING text) override;
    void FreeString(HSTRING text) override;
    LTRESULT OpenFile(const char* name, ILTStream** stream) override;
    float GetTime() override;
    float GetFrameTime() override;
    LTRESULT AddObjectLink(HOBJECT object, LTObjRefLink* link) override;
    LTRESULT GetObjectPos(HOBJECT object, LTVector* position) override;
    LTRESULT SetObjectPos(HOBJECT object, const LTVector* position) override;
    LTRESULT GetObjectRotation(HOBJECT object, LTRotation* rotation) override;
    LTRESULT SetObjectRotation(HOBJECT object, const LTRotation* rotation) override;

protected:
    CKyvEngine::Impl* m_pEngine;
};

extern template class TEngineCSBase<ILTServer>;
extern template class TEngineCSBase<ILTClient>;
