// The appraisal spec.
#include "JugdeSpec.h"

#include <algorithm>
#include <cstring>

#include "ClientNotify.h"
#include "CraftMessages.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "StoredItemMessages.h"

// Relays item appraisal between the client and the game server. Client requests are read field by
// field and sent on as packets; received packets are parsed, checked for validity and announced to
// the client. The only state used here is the list of judged items, which a valid list packet
// replaces whole and GetJudgeItems lends out. One static route table serves both directions: the
// constructor registers it, and OnRequest and OnPacket hand it to the routing helpers.
std::span<const SpecRoute> CJugdeSpec::Routes()
{
    using S = CJugdeSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_ITEM_JUDGE_REQUEST, &S::OnJudge),
        SpecRoute::Request(INLMSG_ITEM_REJUDGE_REQUEST, &S::OnRejudge),
        SpecRoute::Request(INLMSG_TAKE_JUDGE_ITEM_REQUEST, &S::OnTakeJudgeItem),
        SpecRoute::Packet(JudgeItemListNotify::kId, INLMSG_JUDGE_ITEMLIST_NOTIFY, &S::OnItemList),
        SpecRoute::Packet(JudgeRollPosNotify::kId, INLMSG_JUDGE_ROLL_POS_NOTIFY, &S::OnRollPos),
    };
    return kRoutes;
}

CJugdeSpec::CJugdeSpec()
{
    RegisterRoutes(Routes());
}

int CJugdeSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CJugdeSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

const std::vector<JUDGE_ITEM>& CJugdeSpec::GetJudgeItems()
{
    // This is the live list, not a copy: the next valid list packet clears and refills it, so
    // pointers to its items must not be kept across packets.
    return m_Items;
}

int CJugdeSpec::OnJudge(IMessageReader* reader)
{
    // The first 8-bit field is read and dropped. The read has to stay, as it moves the reader on
    // to the container and slot.
    ReadRequestU32(reader, 8);
    const uint8_t container = uint8_t(ReadRequestU32(reader, 8));
    const uint16_t slot = uint16_t(ReadRequestU32(reader, 16));
    ItemJudgeRequest message(CSpecDispatcher::kSlotGame, 1, ItemSlotRef{container, slot}, ItemSlotRef{0, 0});
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CJugdeSpec::OnRejudge(IMessageReader*)
{
    ItemRejudgeRequest message(CSpecDispatcher::kSlotGame);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CJugdeSpec::OnTakeJudgeItem(IMessageReader*)
{
    TakeJudgeItemRequest message(CSpecDispatcher::kSlotGame);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CJugdeSpec::OnItemList(CPacketBuffer* buffer)
{
    JudgeItemListNotify message(buffer);
    // A list cut short keeps the list held.
    if (!message.IsValid())
        return 1;
    m_Items.clear();
    m_Items.reserve(message.vItems.size());
    for (const JudgeItemEntry& entry : message.vItems) {
        JUDGE_ITEM& item = m_Items.emplace_back();
        item.stItem = entry.stItem;
        item.byFlag = entry.byValue;
        // The length is kept as sent even when no text is copied: 141 is stored as 141 while
        // szText stays as emplace_back made it.
        item.wTextLength = entry.wDataLen;
        // The text is there only for a length of 1 to 140.
        if (entry.wDataLen >= 1 && entry.wDataLen <= JUDGE_ITEM::kMaxText)
            std::memcpy(item.szText, entry.abyData, entry.wDataLen);
    }
    // Sent after the list is filled, so a client that reads the items in answer gets the new ones.
    CSpecDispatcher::NotifyClient(INLMSG_JUDGE_ITEMLIST_NOTIFY);
    return 1;
}

int CJugdeSpec::OnRollPos(CPacketBuffer* buffer)
{
    JudgeRollPosNotify message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_JUDGE_ROLL_POS_NOTIFY).U32(message.byPos).Send();
    return 1;
}
