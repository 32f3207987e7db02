// The game status manager.
#include "GameStatusManage.h"

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "iltclient.h"

// Keeps the current game status and a set of flag bits for each object id. A status change is sent
// to the server as the old and the new value, while flag changes stay in the map here.
CGameStatusManage* g_pGameStatusSpec = nullptr;

void CGameStatusManage::SetStatus(uint32_t status)
{
    // The change goes round through the server shell so that the client
    // module sees it in the same stream as every other notice.
    CMessageRef message;
    message.Create();
    if (IMessageWriter* writer = message.Writer()) {
        writer->WriteBits(kStatusChangeGroup, 32);
        writer->WriteBits(m_Status, 32);
        writer->WriteBits(status, 32);
        CMessageRef read;
        message.GetRead(read);
        if (read.Reader() && g_pLTClient)
            g_pLTClient->SendToServer(read.Reader(), 0);
    }
    // Stored last, because the message above takes the old value from m_Status; it is stored even
    // when no message could be sent.
    m_Status = status;
}

void CGameStatusManage::SetObjectStatusFlag(uint64_t objectId, uint32_t mask, bool set)
{
    if (objectId == 0)
        return;
    // An object not seen before starts at 1, so setting mask 4 gives 5 and clearing mask 1 gives
    // 0.
    auto [it, added] = m_ObjectFlags.try_emplace(objectId, 1u);
    (void)added;
    if (set)
        it->second |= mask;
    else
        it->second &= ~mask;
}

void CGameStatusManage::ClearObjectStatusFlags(uint64_t objectId)
{
    // Zeroes the entry instead of erasing it, since GetObjectStatusFlags reads a missing entry as
    // 1.
    auto it = m_ObjectFlags.find(objectId);
    if (it != m_ObjectFlags.end())
        it->second = 0;
}

bool CGameStatusManage::HasObjectStatusFlag(uint64_t objectId, uint32_t mask)
{
    auto it = m_ObjectFlags.find(objectId);
    return it != m_ObjectFlags.end() && (it->second & mask) != 0;
}

uint32_t CGameStatusManage::GetObjectStatusFlags(uint64_t objectId)
{
    auto it = m_ObjectFlags.find(objectId);
    return it == m_ObjectFlags.end() ? 1u : it->second;
}
