/*
 * Holds what the client effects share: the engine interface, the server object they follow and its
 * velocity. InitFromStruct or InitFromMessage has to store the server object first; Init then
 * reads its position, and each base Update measures movement from there.
 */
#include "SpecialFXBase.h"

#include "SFXCreateStruct.h"
#include "iltclient.h"

CSpecialFX::~CSpecialFX()
{
    CSpecialFX::Term();
}

void CSpecialFX::Term()
{
    // Clearing the handle lets the destructor run Term again without removing the object twice.
    if (m_pClientDE && m_hObject) {
        m_pClientDE->RemoveObject(m_hObject);
        m_hObject = nullptr;
    }
}

bool CSpecialFX::Init(ILTClient* client)
{
    if (!client)
        return false;
    m_pClientDE = client;
    // Without this the first velocity would be measured from the vector's initial value.
    if (m_hServerObject)
        m_pClientDE->GetObjectPos(m_hServerObject, &m_vLastServerPos);
    return true;
}

bool CSpecialFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!record)
        return false;
    m_hServerObject = record->hServerObj;
    return true;
}

bool CSpecialFX::InitFromMessage(HOBJECT serverObject, IMessageReader* message)
{
    if (!message)
        return false;
    m_hServerObject = serverObject;
    return true;
}

bool CSpecialFX::Update()
{
    if (m_hServerObject && m_pClientDE) {
        LTVector position;
        m_pClientDE->GetObjectPos(m_hServerObject, &position);
        // A frame time of 0 (the first frame) leaves the velocity as it was.
        const float frameTime = m_pClientDE->GetFrameTime();
        // Moving 5 units in 0.05 seconds gives 100 units per second.
        if (frameTime > 0.0f)
            m_vVelocity = LTVector((position.x - m_vLastServerPos.x) / frameTime,
                                   (position.y - m_vLastServerPos.y) / frameTime,
                                   (position.z - m_vLastServerPos.z) / frameTime);
        m_vLastServerPos = position;
    }
    return true;
}

void CSpecialFX::SetWantRemove(bool remove)
{
    m_bWantRemove = remove ? 1 : 0;
    // With the handle gone, lookups by that server object no longer find the effect.
    if (remove)
        m_hServerObject = nullptr;
}

void CSpecialFX::OnModelKey(HOBJECT object, const ModelKeyArgs& args)
{
    (void)object;
    (void)args;
}

bool CSpecialFX::ReadUpdate(IMessageReader* message)
{
    return message != nullptr;
}
