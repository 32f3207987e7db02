// The NPC talk spec.
#include "NpcSpec.h"

#include <algorithm>
#include <bit>
#include <string>

#include "AnimationKeys.h"
#include "CharData.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "MiscSpec.h"
#include "Npc.h"
#include "NpcQuestMessages.h"
#include "MovementMessages.h"
#include "ObjectMessage.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"

namespace {

// The object message that plays an animation key once.
constexpr uint32_t kObjectPlayAnimation = 112;
// The id the server also uses for a notice about the selected target.
constexpr uint16_t kSelectTargetNoticeId = 48;

// NPC kinds that talk; a fighting NPC talks only while its second flag byte
// is clear.
constexpr int8_t kKindNormal = 1;
constexpr int8_t kKindFight = 2;
constexpr int8_t kKindTalker = 9;

// The top byte of an id's high word tells the object table.
constexpr uint8_t kNpcTag = 'o';
// An id with either NPC tag leads OnPlayAction to the same NPC lookup.
constexpr uint8_t kNpcTagAlt = '_';
constexpr uint8_t kActiveModelTag = 0x7F;

// Keeps the highest byte of the 64-bit id: 0x6F00000000000012 gives 0x6F, which is 'o' and so
// names an NPC.
uint8_t IdTag(uint64_t id)
{
    return uint8_t(id >> 56);
}

// Reads the kind byte as signed, to match the type of the kind constants; a byte of 0xFF becomes
// -1 and equals none of them.
int8_t NpcKind(const NpcInfoEntry& record)
{
    return int8_t(record.byKind);
}


} // namespace

// The constructor registers this table and OnRequest and OnPacket search the same one, so a
// handler missing here is neither registered nor reached. The table is static, so the returned
// span stays valid after the call.
std::span<const SpecRoute> CNpcSpec::Routes()
{
    using S = CNpcSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(NpcInfo::kId, INLMSG_NPC_INFO, &S::OnNpcInfo),
        SpecRoute::Packet(ObjectPlayAction::kId, INLMSG_NPC_PLAY_ACTION, &S::OnPlayAction),
        SpecRoute::Packet(NotifyChangeMoveMode::kId, INLMSG_NOTIFY_CHANGE_MOVE_MODE, &S::OnChangeMoveMode),
        SpecRoute::Packet(NpcInfoUpdate::kId, INLMSG_NOTIFY_NPC_INFO_UPDATE, &S::OnNpcInfoUpdate),
        SpecRoute::Packet(NpcBelongerNotify::kId, INLMSG_NOTIFY_NPC_BELONGER, &S::OnOwners),
        SpecRoute::Packet(kSelectTargetNoticeId, INLMSG_GS2C_CHAR_SELECTTARGET, &S::OnSelectTargetNotice),
        SpecRoute::Packet(NpcShowPage::kId, INLMSG_GS2C_NPC_SHOW_PAGE, &S::OnShowPage),
        SpecRoute::Packet(NpcClosePage::kId, INLMSG_GS2C_NPC_CLOSE_PAGE, &S::OnClosePage),
        SpecRoute::Request(INLMSG_NPC_TALK_SELECT, &S::OnTalkSelect),
    };
    return kRoutes;
}

CNpcSpec::CNpcSpec()
{
    RegisterRoutes(Routes());
}

int CNpcSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CNpcSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// ---- owners ------------------------------------------------------------------------------

bool CNpcSpec::NpcListContains(uint64_t npcId, uint64_t playerId)
{
    // An NPC without an entry counts as containing any player, while an entry with an empty list
    // contains nobody.
    auto it = m_Owners.find(npcId);
    if (it == m_Owners.end())
        return true;
    return std::find(it->second.begin(), it->second.end(), playerId) != it->second.end();
}

// Gives 1 when the NPC has no entry or the local player is among its owners, 0 when its entry
// holds an empty list, and -1 when it belongs to others. With owners 7 and 9, player 7 gets 1 and
// player 8 gets -1.
int32_t CNpcSpec::GetNpcOwnerState(uint64_t npcId)
{
    auto it = m_Owners.find(npcId);
    if (it == m_Owners.end())
        return 1;
    const std::vector<uint64_t>& owners = it->second;
    if (owners.empty())
        return 0;
    const uint64_t playerId = GetLocalPlayerId();
    return std::find(owners.begin(), owners.end(), playerId) != owners.end() ? 1 : -1;
}

// Dropping the last owner erases the whole entry, after which GetNpcOwnerState answers 1 instead
// of 0 and NpcListContains is true for any player.
void CNpcSpec::RemoveNpcOwner(uint64_t npcId, uint64_t playerId)
{
    auto it = m_Owners.find(npcId);
    if (it == m_Owners.end())
        return;
    std::vector<uint64_t>& owners = it->second;
    auto owner = std::find(owners.begin(), owners.end(), playerId);
    if (owner != owners.end())
        owners.erase(owner);
    // Also reached when the player was not listed, so an entry that OnOwners stored empty goes
    // away here too.
    if (owners.empty())
        m_Owners.erase(it);
}

int CNpcSpec::OnOwners(CPacketBuffer* buffer)
{
    NpcBelongerNotify message(buffer);
    // The new list replaces the old one. An empty list still leaves an entry behind, and that is
    // what GetNpcOwnerState reports as 0.
    std::vector<uint64_t>& owners = m_Owners[message.nObjectId];
    owners.assign(message.vOwners.begin(), message.vOwners.end());
    return 1;
}

// ---- talking -----------------------------------------------------------------------------

int CNpcSpec::RequestNpcTalk(uint64_t npcId)
{
    // The kind that decides about talking is read from the NPC's record, so an NPC without one is
    // refused with 0 and nothing is sent.
    NpcEntry* entry = g_pServerObjectMgr ? g_pServerObjectMgr->FindNpcEntry(npcId) : nullptr;
    if (!entry || !entry->pData)
        return 0;
    const int8_t kind = NpcKind(*entry->pData);
    const bool talks =
        kind == kKindNormal || kind == kKindTalker || (kind == kKindFight && entry->pData->byFlag2 == 0);
    if (!talks)
        return 0;
    // Comes after the kind check, so a refused talk does not cancel a cast.
    if (CPlayer* player = GetLocalPlayer())
        player->CancelSpellCast(0);
    NpcTalkRequest message(0, npcId);
    return GetSpecDispatcher()->SendToGame(message);
}

int CNpcSpec::OnTalkSelect(IMessageReader* reader)
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!data)
        return 0;
    // The request brings just the chosen text. The NPC is whichever target is selected at this
    // moment, or 0 without a misc spec.
    const uint64_t npcId = g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    const uint64_t playerId = data->GetCharId();
    NpcTalkSelect message(0, npcId, playerId, ReadRequestText(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CNpcSpec::OnShowPage(CPacketBuffer* buffer)
{
    NpcShowPage message(buffer);
    // The receiver must read in this order: text length without the closing null, text, value, NPC
    // id.
    CClientNotify(INLMSG_SHOW_NPC_TALK)
        .U32(uint32_t(message.strPage.size()))
        .TextHandle(message.strPage.c_str())
        .U32(message.nValue)
        .U64(message.nObjectId)
        .Send();
    return 1;
}

int CNpcSpec::OnClosePage(CPacketBuffer* buffer)
{
    NpcClosePage message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_CLOSE_NPC_TALK);
    return 1;
}

// Takes the notice off the route without telling the client. No message object is built from the
// buffer, so the handler frees it itself.
int CNpcSpec::OnSelectTargetNotice(CPacketBuffer* buffer)
{
    CPacketBuffer::Free(buffer);
    return 1;
}

// ---- the NPC objects ---------------------------------------------------------------------

int CNpcSpec::OnNpcInfo(CPacketBuffer* buffer)
{
    NpcInfo message(buffer);
    // A cut-short record would place an NPC from zeroes.
    if (message.IsValid() && g_pServerObjectMgr)
        g_pServerObjectMgr->AddNpc(message.stNpc.nObjectId, message.stNpc);
    return 1;
}

int CNpcSpec::OnPlayAction(CPacketBuffer* buffer)
{
    ObjectPlayAction message(buffer);
    if (message.byMode != 1 || !g_pServerObjectMgr)
        return 1;
    // The tag picks the table to search; an id with another tag leaves the object null and the
    // action is dropped.
    const uint8_t tag = IdTag(message.nObjectId);
    CGameObjectBase* object = nullptr;
    if (tag == kNpcTag || tag == kNpcTagAlt)
        object = g_pServerObjectMgr->GetNpcObject(message.nObjectId);
    else if (tag == kActiveModelTag)
        object = g_pServerObjectMgr->GetActiveModelObject(message.nObjectId);
    if (!object)
        return 1;
    AnimationKeyRecord key;
    if (!BuildAnimationKey(key, message.strAnimation.c_str(), message.byFlag != 0, object->GetHandle()))
        return 1;
    CObjectMessage play(kObjectPlayAnimation);
    // The writer is null when the engine could not make the message, so it is tested before the
    // key is written.
    if (play.Writer())
        key.WriteTo(*play.Writer());
    play.SendToHandle(object->GetHandle());
    return 1;
}

int CNpcSpec::OnChangeMoveMode(CPacketBuffer* buffer)
{
    NotifyChangeMoveMode message(buffer);
    CGameObjectBase* object = g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcObject(message.nObjectId) : nullptr;
    // The cast gives null both for a missing object and for one of another class, so this single
    // test covers both.
    if (CNpc* npc = dynamic_cast<CNpc*>(object))
        npc->ChangeMoveMode(message.nMoveMode);
    return 1;
}

int CNpcSpec::OnNpcInfoUpdate(CPacketBuffer* buffer)
{
    NpcInfoUpdate message(buffer);
    // The object manager gets all pairs that arrived; the server's count limits just the search
    // for the quest state. The update runs first because NotifyNpcQuestState reads the NPC's
    // record.
    const std::vector<IdValuePair>& pairs = message.vAttrs;
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->UpdateNpcValues(message.nObjectId, pairs.data(), pairs.size());
    // The server's own count says how many pairs to look at, never more than
    // arrived.
    const size_t scan = message.nCount > 0 ? std::min(size_t(message.nCount), pairs.size()) : 0;
    // With a count of 5 and 3 pairs arrived, 3 are looked at; a count of 0 looks at none.
    for (size_t i = 0; i < scan; ++i) {
        // Id 0 carries the quest state. The first such pair ends the search, so a later duplicate
        // has no effect.
        if (pairs[i].nId == 0) {
            NotifyNpcQuestState(message.nObjectId, int32_t(pairs[i].nValue));
            break;
        }
    }
    return 1;
}

// States 1, 3 and 4 send an update with the NPC's position, and any other state sends a removal.
// The update is dropped when the NPC has no record to take the position from; the removal needs
// just the id and goes out regardless.
void CNpcSpec::NotifyNpcQuestState(uint64_t npcId, int32_t state)
{
    if (state == 1 || state == 3 || state == 4) {
        NpcEntry* entry = g_pServerObjectMgr ? g_pServerObjectMgr->FindNpcEntry(npcId) : nullptr;
        if (!entry || !entry->pData)
            return;
        const NpcInfoEntry& record = *entry->pData;
        // The position travels as the raw bits of its floats, 1.0f as 0x3F800000, since a plain
        // conversion to integer would lose the fraction.
        CClientNotify(INLMSG_NPC_QUEST_STATE_UPDATE)
            .U64(npcId)
            .U32(uint32_t(state))
            .U32(std::bit_cast<uint32_t>(record.fPosX))
            .U32(std::bit_cast<uint32_t>(record.fPosY))
            .U32(std::bit_cast<uint32_t>(record.fPosZ))
            .Send();
        return;
    }
    CClientNotify(INLMSG_NPC_QUEST_STATE_REMOVE).U64(npcId).Send();
}
