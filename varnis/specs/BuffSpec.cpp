// The buff spec.
#include "BuffSpec.h"

#include <cstring>

#include "CharNoticeMessages.h"
#include "ClientNotify.h"
#include "DataRecordLayouts.h"
#include "DataRecords.h"
#include "DataUpdateMessages.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "PacketBuffer.h"
#include "ServerClock.h"
#include "SpecDispatcher.h"

namespace {

// Keeps buff lists by object id, plus a copy of the local player's list and a bit mask of the
// effect types in it. Server packets, ApplyBuffEntry and RemoveBuffById all end in
// ApplyBuffChange, which edits the object's list and tells the game object what happened. When the
// object is the local player, it then renews the copy and the mask. The getters read the lists by
// object, while HasBuffState reads the mask.
enum : uint8_t { kOperationAdd = 1, kOperationRefresh = 2, kOperationRemove = 3 };

// How long the message waited since the network worker received it (low 32
// bits of the difference of the local clocks).
uint32_t MessageAge(CPacketBuffer* buffer)
{
    uint64_t received = 0;
    // The length is checked first because the receive time is read straight out of the packet
    // header.
    if (buffer->GetData() && buffer->GetLength() >= PACKET_HEADER_SIZE)
        received = LoadLE64(buffer->GetData() + PACKET_HDR_TIME);
    return uint32_t(CServerClock::GetLocalTimeMs() - received);
}

bool IsLocalPlayer(uint64_t objectId)
{
    return g_pServerObjectMgr && objectId == uint64_t(g_pServerObjectMgr->GetPlayerId());
}

// The pointer leads into the list and is good only until the list changes.
CBuffInfo* FindIn(BuffList& list, uint32_t buffId)
{
    for (CBuffInfo& buff : list)
        if (buff.nBuffId == buffId)
            return &buff;
    return nullptr;
}

} // namespace

// ---- CBuffSpec --------------------------------------------------------------------

std::span<const SpecRoute> CBuffSpec::Routes()
{
    using S = CBuffSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(CharBuffMessage::kId, INLMSG_CHAR_BUFFS, &S::OnCharBuffs),
        SpecRoute::Packet(BuffStateMessage::kId, INLMSG_BUFF_UPDATE, &S::OnBuffUpdate),
        SpecRoute::Request(INLMSG_CANCEL_BUFF, &S::OnCancelBuff),
        SpecRoute::Request(INLMSG_CLEAR_BUFF, &S::OnClearBuffs),
    };
    return kRoutes;
}

CBuffSpec::CBuffSpec()
{
    RegisterRoutes(Routes());
}

int CBuffSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CBuffSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CBuffSpec::Reset()
{
    m_Buffs.clear();
    // Swapping with an empty temporary also gives up the old list's storage, which clear() need
    // not do.
    BuffList().swap(m_PlayerBuffs);
    m_nStateMask = 0;
}

int CBuffSpec::OnCancelBuff(IMessageReader* reader)
{
    CancelBuffRequest message(0, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CBuffSpec::OnClearBuffs(IMessageReader*)
{
    // Drops all lists at once; the game objects get no OnBuffRemoved call for the buffs that
    // vanish.
    Reset();
    return 1;
}

int CBuffSpec::OnCharBuffs(CPacketBuffer* buffer)
{
    // The header is read here, before the buffer is handed to the message object.
    const uint32_t age = MessageAge(buffer);
    CharBuffMessage message(buffer);
    if (message.vBuffs.empty())
        return 1;
    // Creates an empty list for an object seen for the first time.
    BuffList& list = m_Buffs[message.nObjectId];
    for (const BuffStateEntry& wire : message.vBuffs) {
        BUFF_ENTRY entry(wire);
        // Takes off the time the packet spent waiting: 10000 left and an age of 300 give 9700. The
        // subtraction is unsigned so that it cannot overflow, and 200 left gives -100 after the
        // cast.
        entry.nRemainTime = int32_t(uint32_t(entry.nRemainTime) - age);
        ApplyBuffChange(list, message.nObjectId, entry);
    }
    // One notice for the whole packet, on top of the one ApplyBuffChange sends for each entry.
    CClientNotify(INLMSG_CHAR_BUFFS).U64(message.nObjectId).Send(0);
    return 1;
}

int CBuffSpec::OnBuffUpdate(CPacketBuffer* buffer)
{
    const uint32_t age = MessageAge(buffer);
    BuffStateMessage message(buffer);
    // Too short to name the object and carry a whole entry.
    if (!message.IsValid())
        return 1;
    BUFF_ENTRY entry(message.stBuff);
    entry.nRemainTime = int32_t(uint32_t(entry.nRemainTime) - age);
    ApplyBuffChange(m_Buffs[message.nObjectId], message.nObjectId, entry);
    return 1;
}

void CBuffSpec::ApplyBuffEntry(uint64_t objectId, const BUFF_ENTRY* entry)
{
    if (entry)
        ApplyBuffChange(m_Buffs[objectId], objectId, *entry);
}

// Builds a removal entry and sends it down the same path as a server packet, so the game object is
// told and the player's copy is renewed.
void CBuffSpec::RemoveBuffById(uint64_t objectId, uint32_t buffId)
{
    BUFF_ENTRY entry;
    entry.byOperation = kOperationRemove;
    entry.nBuffId = buffId;
    ApplyBuffEntry(objectId, &entry);
}

// Forgets the object's list without calling the game object. The result is 1 when there was a
// list; pointers from GetObjectBuffs for this object end here.
int32_t CBuffSpec::RemoveObjectBuffs(uint64_t objectId)
{
    if (IsLocalPlayer(objectId))
        m_PlayerBuffs.clear();
    return m_Buffs.erase(objectId) ? 1 : 0;
}

void CBuffSpec::ApplyBuffChange(BuffList& list, uint64_t objectId, const BUFF_ENTRY& entry)
{
    CClientNotify(INLMSG_BUFF_UPDATE).U64(objectId).Send(0);
    CGameObjectBase* object = g_pServerObjectMgr ? g_pServerObjectMgr->FindGameObject(objectId) : nullptr;
    // Without a game object the list stays unchanged.
    if (!object)
        return;
    switch (entry.byOperation) {
    case kOperationAdd:
    case kOperationRefresh:
        // Both operations do the same; what counts is whether the id is already held. A refresh of
        // an unknown buff adds it, and an add of a held one overwrites it and restarts its time,
        // so an id is not entered twice.
        if (CBuffInfo* buff = FindIn(list, entry.nBuffId)) {
            buff->Assign(entry);
            buff->RestartTime();
            object->OnBuffChanged(entry.nBuffId);
        } else {
            list.emplace_back(entry);
            object->OnBuffAdded(entry.nBuffId);
        }
        break;
    case kOperationRemove:
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->nBuffId != entry.nBuffId)
                continue;
            // The handler still finds the buff while it handles the removal.
            object->OnBuffRemoved(entry.nBuffId);
            // The handler may have changed the list: find the buff again.
            for (auto again = list.begin(); again != list.end(); ++again) {
                if (again->nBuffId == entry.nBuffId) {
                    list.erase(again);
                    break;
                }
            }
            // The outer iterator may no longer be valid after the handler and the erase, so the
            // loop must end here.
            break;
        }
        break;
    default:
        break;
    }
    // Comes after the edit because the refresh copies the finished list.
    if (IsLocalPlayer(objectId))
        RefreshPlayerBuffs();
}

void CBuffSpec::RefreshPlayerBuffs()
{
    // The object manager is used unchecked: the caller gets here only after IsLocalPlayer has
    // found it present.
    auto it = m_Buffs.find(uint64_t(g_pServerObjectMgr->GetPlayerId()));
    if (it != m_Buffs.end())
        m_PlayerBuffs = it->second;
    // Built anew from all buffs, since a bit may be cleared only when no remaining buff shares it.
    m_nStateMask = 0;
    for (const CBuffInfo& buff : m_PlayerBuffs)
        if (const BuffTemplate* buffTemplate = buff.GetBuffTemplate())
            m_nStateMask |= 1u << GetStateBit(buffTemplate->nEffectType);
}

// Turns the effect type into a bit number: type 109 gives 3, which is mask value 8. Types not
// listed share bit 0, so the mask cannot tell them apart.
uint32_t CBuffSpec::GetStateBit(uint32_t effectType)
{
    switch (effectType) {
    case 9: return 1;
    case 10: return 2;
    case 109: return 3;
    case 110: return 4;
    case 111: return 5;
    case 112: return 6;
    case 113: return 7;
    case 114: return 8;
    case 202: return 9;
    default: return 0;
    }
}

// ---- getters ------------------------------------------------------------------------

const BuffList* CBuffSpec::GetPlayerBuffs()
{
    // Reads the live list through the character id in the player's data, not the copy in
    // m_PlayerBuffs. Null means no player data or no list.
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return data ? GetObjectBuffs(uint64_t(data->GetCharId())) : nullptr;
}

const BuffList* CBuffSpec::GetObjectBuffs(uint64_t objectId)
{
    auto it = m_Buffs.find(objectId);
    return it == m_Buffs.end() ? nullptr : &it->second;
}

const CBuffInfo* CBuffSpec::FindBuff(uint64_t objectId, uint32_t buffId)
{
    auto it = m_Buffs.find(objectId);
    return it == m_Buffs.end() ? nullptr : FindIn(it->second, buffId);
}

const BuffMap& CBuffSpec::GetBuffMap()
{
    return m_Buffs;
}

int32_t CBuffSpec::HasBuffEffect(uint64_t objectId, uint32_t effectType)
{
    return CountBuffEffect(objectId, effectType) > 0 ? 1 : 0;
}

int32_t CBuffSpec::CountBuffEffect(uint64_t objectId, uint32_t effectType)
{
    const BuffList* list = GetObjectBuffs(objectId);
    if (!list)
        return 0;
    int32_t count = 0;
    // Each buff counts once, so two buffs with the same effect give 2. A buff without a template
    // is passed over.
    for (const CBuffInfo& buff : *list)
        if (const BuffTemplate* buffTemplate = buff.GetBuffTemplate(); buffTemplate && buffTemplate->nEffectType == effectType)
            ++count;
    return count;
}

int32_t CBuffSpec::HasBuffState(uint32_t effectType)
{
    // Answers for the local player from the mask, without walking the list.
    return (m_nStateMask >> GetStateBit(effectType)) & 1;
}

int32_t CBuffSpec::PlayerHasBuff(uint32_t buffId)
{
    const uint64_t playerId = g_pServerObjectMgr ? uint64_t(g_pServerObjectMgr->GetPlayerId()) : 0;
    return FindBuff(playerId, buffId) ? 1 : 0;
}
