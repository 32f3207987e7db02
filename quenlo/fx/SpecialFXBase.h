// The base of the client's special effects: small objects kept beside the
// engine objects of the world (their server objects), made from the
// special-effect data that the server attaches to an engine object, updated
// every frame by the special-effect manager until they ask to go.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

class ILTClient;
class IMessageReader;
struct SFXCREATESTRUCT;

// The arguments of a model key: the engine's animation key strings.
struct ModelKeyArgs {
    int32_t m_nArgs = 0;
    const char* const* m_pArgs = nullptr;
};

class CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 60;

    CSpecialFX() = default;
    virtual ~CSpecialFX();
    CSpecialFX(const CSpecialFX&) = delete;
    CSpecialFX& operator=(const CSpecialFX&) = delete;

    // Removes the effect's own engine object.
    virtual void Term();
    // Keeps the interface and reads the server object's position.
    virtual bool Init(ILTClient* client);
    virtual bool InitFromStruct(const SFXCREATESTRUCT* record);
    virtual bool InitFromMessage(HOBJECT serverObject, IMessageReader* message);
    // Works out the server object's velocity; false asks the manager to
    // remove the effect.
    virtual bool Update();
    // Set: the effect forgets its server object and goes at its next update
    // (for the types whose update looks at the flag).
    virtual void SetWantRemove(bool remove);
    virtual void OnModelKey(HOBJECT object, const ModelKeyArgs& args);
    virtual bool ReadUpdate(IMessageReader* message);
    virtual uint32_t GetTypeId() const { return kTypeId; }

    HOBJECT GetServerObject() const { return m_hServerObject; }
    HOBJECT GetObject() const { return m_hObject; }
    bool IsWaitingForRemove() const { return m_bWantRemove != 0; }
    const LTVector& GetVelocity() const { return m_vVelocity; }

    float m_fNextUpdateTime = 0.0f;
    float m_fUpdateDelta = 0.001f;

protected:
    ILTClient* m_pClientDE = nullptr;
    HOBJECT m_hObject = nullptr;
    HOBJECT m_hServerObject = nullptr;
    LTVector m_vLastServerPos;
    LTVector m_vVelocity;
    uint32_t m_bWantRemove = 0;
};
