/*
 * Keeps a lite object and its manager in step. Init runs the base creation, stores class and name,
 * asks AcceptCreation and only then joins the manager. From then on a rename goes through the
 * manager, while Activate and Deactivate report to it only when the state really changes.
 */
#include "GameBaseLite.h"

#include "LiteObjectMgr.h"
#include "iltserver.h"
#include "EngineInterfaces.h"

namespace {
// The saved-state version whose layout puts the active flag first.
constexpr uint32_t kStateVersionFlagFirst = 2001;
} // namespace

uint32_t GameBaseLite::ObjectMessageFn(HOBJECT sender, IMessageReader* message)
{
    if (g_pLTServer && message) {
        message->SeekTo(0);
        message->ReadBits(32);
    }
    return BaseClass::ObjectMessageFn(sender, message);
}

uint32_t GameBaseLite::Init(void* data, float parameter)
{
    if (!BaseClass::Init(data, parameter))
        return 0;
    auto* record = static_cast<ObjectCreateStruct*>(data);
    if (record) {
        // Class and name are set before Add, so the manager receives an object that already has
        // both.
        SetClass(record->m_hClass);
        SetName(record->m_Name);
    }
    if (!AcceptCreation(record))
        return 0;
    if (CLiteObjectMgr* manager = GetLiteObjectMgr())
        manager->Add(this);
    m_bRegistered = true;
    return 1;
}

void GameBaseLite::SaveState(IMessageWriter* writer)
{
    if (writer)
        writer->WriteBits(m_bActive ? 1 : 0, 1);
}

void GameBaseLite::LoadState(IMessageReader* reader)
{
    if (!reader || !g_pLTServer)
        return;
    if (g_pLTServer->GetVersionValue() == kStateVersionFlagFirst) {
        m_bActive = reader->ReadBits(1) != 0;
        reader->ReadBits(32);
        // The string is read only to get past it, so its handle is freed at once.
        if (HSTRING text = reader->ReadStringHandle())
            g_pLTServer->FreeString(text);
    } else {
        reader->ReadBits(32);
        m_bActive = reader->ReadBits(1) != 0;
    }
}

void GameBaseLite::InitialUpdate(float)
{
    m_bRegistered = true;
}

void GameBaseLite::Activate()
{
    if (m_bActive)
        return;
    // Set before the call, so the manager already sees the object as active.
    m_bActive = true;
    if (CLiteObjectMgr* manager = GetLiteObjectMgr())
        manager->OnActivated(this);
}

void GameBaseLite::Deactivate()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    if (CLiteObjectMgr* manager = GetLiteObjectMgr())
        manager->OnDeactivated(this);
}

void GameBaseLite::SetName(const char* name)
{
    CLiteObjectMgr* manager = GetLiteObjectMgr();
    if (m_bRegistered && manager) {
        // Cleared for the call, so that the manager's own SetName stores
        // the name directly.
        m_bRegistered = false;
        manager->Rename(this, name);
        m_bRegistered = true;
        return;
    }
    // Reached before registration, without a manager, or from within Rename; a null name is stored
    // as an empty one.
    m_sName = name ? name : "";
}
