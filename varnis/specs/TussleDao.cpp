// The tussle spec.
#include "TussleDao.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "MiscSpec.h"
#include "PacketBuffer.h"
#include "Player.h"
#include "PvpContestMessages.h"
#include "ServerClock.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "WorldRecords.h"

namespace {

// The tussle message that carries nothing the client needs.
constexpr uint32_t kIgnoredMessageId = 1401;

// Whole seconds since the network worker received the message.
uint32_t SecondsWaited(CPacketBuffer* buffer)
{
    uint64_t received = 0;
    // The receive time is read only when the buffer holds at least a whole packet header.
    if (buffer->GetData() && buffer->GetLength() >= PACKET_HEADER_SIZE)
        received = LoadLE64(buffer->GetData() + PACKET_HDR_TIME);
    // Integer division drops the remainder, so a wait of 2999 ms counts as 2 seconds.
    return uint32_t((CServerClock::GetLocalTimeMs() - received) / 1000);
}

// Reports the request as handled whatever SendToGame returns.
int SendOperation(uint32_t operation)
{
    TussleOperateRequest message(CSpecDispatcher::kSlotGame, operation);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

void ShowSign(HOBJECT object, const char* effect)
{
    // Both signs get an object message first, whichever was chosen. Only the chosen effect is then
    // played.
    SendObjectFxMessage(CTussleDao::kSignAxe, object, nullptr, 1);
    SendObjectFxMessage(CTussleDao::kSignSword, object, nullptr, 1);
    PlayClientFXSimple(effect, object, nullptr, 3);
}

} // namespace

std::span<const SpecRoute> CTussleDao::Routes()
{
    using S = CTussleDao;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_QUIT_TUSSLE_QUEUE, &S::OnQuitQueue),
        SpecRoute::Request(INLMSG_QUIT_TUSSLE, &S::OnQuitTussle),
        SpecRoute::Request(INLMSG_PLAY_TUSSLE_SIGN, &S::OnPlaySign),
        SpecRoute::RawPacket(TussleRegisterNotify::kId, &S::OnRegister),
        SpecRoute::RawPacket(TussleUncompleteNotify::kId, &S::OnUncomplete),
        SpecRoute::RawPacket(kIgnoredMessageId, &S::OnIgnored),
        SpecRoute::RawPacket(TussleExitNotify::kId, &S::OnExit),
        SpecRoute::RawPacket(TussleResultNotify::kId, &S::OnResult),
        SpecRoute::RawPacket(TussleInfoNotify::kId, &S::OnInfo),
        SpecRoute::RawPacket(TussleInfoUpdate::kId, &S::OnInfoUpdate),
        SpecRoute::RawPacket(TussleMemberState::kId, &S::OnMemberState),
    };
    return kRoutes;
}

CTussleDao::CTussleDao()
{
    RegisterRoutes(Routes());
}

int CTussleDao::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CTussleDao::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CTussleDao::OnQuitQueue(IMessageReader*)
{
    return SendOperation(kQuitQueue);
}

int CTussleDao::OnQuitTussle(IMessageReader*)
{
    return SendOperation(kQuitTussle);
}

int CTussleDao::OnPlaySign(IMessageReader* reader)
{
    // The player id comes before the side in the request, so these two reads must keep their
    // order.
    const uint32_t playerId = ReadRequestU32(reader);
    const uint32_t side = ReadRequestU32(reader, 1);
    CPlayer* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetAnyPlayer(playerId) : nullptr;
    // Leaving here also covers a missing object manager, which is why the loop below can use the
    // pointer unchecked.
    if (!player)
        return 1;
    HOBJECT companion = nullptr;
    for (const NpcEntry& npc : g_pServerObjectMgr->GetNpcTable()) {
        // The cast compares the kind as a signed byte, so 0xFF would count as -1.
        if (npc.pData && npc.pData->nOwnerId == uint64_t(playerId) &&
            int8_t(npc.pData->byKind) == kCompanionKind) {
            if (npc.pObject)
                companion = npc.pObject->GetHandle();
            // The search ends at the first companion the player owns, even if it has no object
            // yet. In that case only the player shows the sign.
            break;
        }
    }
    // Side 1 shows the axe, and any other value shows the sword.
    const char* effect = side == 1 ? kSignAxe : kSignSword;
    ShowSign(player->GetHandle(), effect);
    if (companion)
        ShowSign(companion, effect);
    return 1;
}

int CTussleDao::OnRegister(CPacketBuffer* buffer)
{
    TussleRegisterNotify message(buffer);
    // A message that fails its validity check is dropped without telling the client, but still
    // counts as handled. The other handlers that parse a message keep to this as well.
    if (message.IsValid())
        CClientNotify(INLMSG_TUSSLE_QUEUE_START).U32(message.nValue).Send();
    return 1;
}

int CTussleDao::OnUncomplete(CPacketBuffer* buffer)
{
    TussleUncompleteNotify message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_TUSSLE_UNFINISHED).U32(message.nValue).Send();
    return 1;
}

int CTussleDao::OnIgnored(CPacketBuffer* buffer)
{
    // The other handlers pass the buffer to a message object. None is built here, so the handler
    // has to free the buffer itself.
    CPacketBuffer::Free(buffer);
    return 1;
}

int CTussleDao::OnExit(CPacketBuffer* buffer)
{
    TussleExitNotify message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_TUSSLE_EXIT_NOTIFY).Send();
    return 1;
}

int CTussleDao::OnResult(CPacketBuffer* buffer)
{
    TussleResultNotify message(buffer);
    if (!message.IsValid())
        return 1;
    CClientNotify notice(INLMSG_TUSSLE_RESULT);
    // The entry count goes before the entries, so the receiver knows how many 64-bit values
    // follow.
    notice.U32(message.byResult).U32(uint32_t(message.vEntries.size()));
    // Packs an entry into one number, byValue in the low word and nValue in the high word: 2 and 5
    // give 0x0000000500000002. The widening to 64 bits must come before the shift, or the high
    // word would be lost.
    for (const TussleResultEntry& entry : message.vEntries)
        notice.U64(uint64_t(entry.byValue) | uint64_t(entry.nValue) << 32);
    notice.Send();
    return 1;
}

int CTussleDao::OnInfo(CPacketBuffer* buffer)
{
    // Must run before the message object is given the buffer, because it reads the raw packet
    // header.
    const uint32_t waited = SecondsWaited(buffer);
    TussleInfoNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The enter notification goes out ahead of the details, and only for a valid message.
    CClientNotify(INLMSG_TUSSLE_ENTER_NOTIFY).Send();
    CClientNotify(INLMSG_TUSSLE_INFO_NOTIFY)
        .U32(message.nValue2)
        .U32(message.nValue3)
        .U32(waited)
        .Bits(message.byValue1, 8)
        .Bits(message.byValue2, 8)
        .Send();
    return 1;
}

int CTussleDao::OnInfoUpdate(CPacketBuffer* buffer)
{
    TussleInfoUpdate message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_TUSSLE_INFO_UPDATE).Bits(message.byValue1, 8).Bits(message.byValue2, 8).Send();
    return 1;
}

int CTussleDao::OnMemberState(CPacketBuffer* buffer)
{
    TussleMemberState message(buffer);
    if (!message.IsValid())
        return 1;
    // Splits the 64-bit id into its words: 0x0000000100000007 becomes low 7 and high 1.
    const TussleMemberEntry entry{uint32_t(message.nObjectId), uint32_t(message.nObjectId >> 32), message.byValue,
                                  message.byState};
    const uint32_t ownId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
    // A member out of the fight stops being the player's target.
    if ((entry.nState == kStateOut || entry.nState == kStateGone) && g_pMiscSpec) {
        const uint64_t selected = g_pMiscSpec->GetSelectedTargetId();
        // The whole selected id is compared with the member's low word, so only a selection with a
        // high word of 0 can be cleared. A player who has selected their own character keeps that
        // selection.
        if (selected != uint64_t(ownId) && selected == uint64_t(entry.nIdLow))
            g_pMiscSpec->ClearTarget();
    }
    // One entry per member id, both of its words: members are character ids
    // (high word 0), and an id with another high word is kept once too
    // rather than added at each report.
    const auto find = [this](uint32_t low, uint32_t high) -> TussleMemberEntry* {
        for (TussleMemberEntry& member : m_Members)
            if (member.nIdLow == low && member.nIdHigh == high)
                return &member;
        return nullptr;
    };
    // The found pointer is used up before anything is appended, since growing m_Members may move
    // its entries.
    if (TussleMemberEntry* member = find(entry.nIdLow, entry.nIdHigh))
        *member = entry;
    else
        m_Members.push_back(entry);
    // Runs after the store so that a report about the local player sends the new sign, not the old
    // one. Reports about other members send the player's sign again if an entry for the player
    // exists.
    if (g_pServerObjectMgr)
        if (const TussleMemberEntry* own = find(ownId, 0))
            CClientNotify(INLMSG_TUSSLE_TEAMSIGN).U32(own->nSign).Send();
    // The length is given in bits, hence the factor of 8. The entry is sent as raw memory, so
    // changing the fields or layout of TussleMemberEntry changes what the client receives.
    CClientNotify(INLMSG_TUSSLE_MEM_STATE).Data(&entry, uint32_t(sizeof(entry) * 8)).Send();
    return 1;
}
