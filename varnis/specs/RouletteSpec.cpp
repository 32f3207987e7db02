// The roulette spec.
#include "RouletteSpec.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "ItemBlockMessages.h"
#include "SpecDispatcher.h"
#include "TitleRouletteMessages.h"
#include "iltmessage.h"

// Carries the roulette between the client's window and the game server. Requests to choose a
// destination, start, stop and take are turned into messages, and their handlers return the result
// of the send. In the other direction, the item list is kept as prize blocks and announced by an
// event without data, so the window fetches it through GetPrizeItems. The prize and the opened
// number travel inside their events and are not stored.
std::span<const SpecRoute> CRouletteSpec::Routes()
{
    using S = CRouletteSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_ROULETTE_DEST_PACK_REQUEST, &S::OnDestPack),
        SpecRoute::Request(INLMSG_ROULETTE_START, &S::OnStart),
        SpecRoute::Request(INLMSG_ROULETTE_STOP, &S::OnStop),
        SpecRoute::Request(INLMSG_ROULETTE_TAKE, &S::OnTake),
        SpecRoute::Packet(NotifyRouletteItemList::kId, INLMSG_ROULETTE_ITEM_LIST, &S::OnItemList),
        SpecRoute::Packet(NotifyRoulettePrize::kId, INLMSG_ROULETTE_PRIZE, &S::OnPrize),
        SpecRoute::Packet(NotifyRouletteOpenNum::kId, INLMSG_ROULETTE_OPEN_NUM, &S::OnOpenNum),
    };
    return kRoutes;
}

CRouletteSpec::CRouletteSpec()
{
    RegisterRoutes(Routes());
}

int CRouletteSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CRouletteSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// Returns the live list, which OnItemList clears and refills, so references to its elements do not
// survive the next list.
const std::vector<ItemBlock>& CRouletteSpec::GetPrizeItems()
{
    return m_Prizes;
}

// The wheel is an item: its use carries the destination container.
int CRouletteSpec::OnDestPack(IMessageReader* reader)
{
    const uint32_t container = ReadRequestU32(reader);
    const uint32_t slot = ReadRequestU32(reader);
    // The wrapper is given the address of this object, so it must stay alive until the send is
    // done; declared first, it is also destroyed last.
    RouletteDestPackRequest inner(CSpecDispatcher::kSlotGame, container);
    // Container and slot are cut to 8 bits in the wrapper, while the inner message gets the full
    // container: 258 would be 2 in one and 258 in the other.
    RequestUseItemMessageWrapper message(CSpecDispatcher::kSlotGame, uint8_t(container), uint8_t(slot), 0, 0, 0,
                                         &inner);
    return GetSpecDispatcher()->SendToGame(message);
}

int CRouletteSpec::OnStart(IMessageReader*)
{
    RouletteStartRequest message(CSpecDispatcher::kSlotGame);
    return GetSpecDispatcher()->SendToGame(message);
}

int CRouletteSpec::OnStop(IMessageReader*)
{
    RouletteStopRequest message(CSpecDispatcher::kSlotGame);
    return GetSpecDispatcher()->SendToGame(message);
}

int CRouletteSpec::OnTake(IMessageReader* reader)
{
    // The choice takes up 8 bits in the request, not a full word.
    RouletteTakeRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader, 8));
    return GetSpecDispatcher()->SendToGame(message);
}

int CRouletteSpec::OnItemList(CPacketBuffer* buffer)
{
    NotifyRouletteItemList message(buffer);
    // Checked before the list is cleared, so a broken message leaves the earlier prizes standing.
    if (!message.IsValid())
        return 1;
    m_Prizes.clear();
    m_Prizes.reserve(message.vItems.size());
    for (const ItemEntry& item : message.vItems) {
        ItemBlock prize;
        // Only the ItemEntry part of the block is filled from the message; what ItemBlock adds
        // keeps the state its construction gave it.
        static_cast<ItemEntry&>(prize) = item;
        m_Prizes.push_back(prize);
    }
    // Sent after the loop, so the window never reads a half-filled list. An empty message still
    // gets here and leaves no prizes.
    CClientNotify(INLMSG_ROULETTE_ITEM_LIST).Send();
    return 1;
}

int CRouletteSpec::OnPrize(CPacketBuffer* buffer)
{
    NotifyRoulettePrize message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_ROULETTE_PRIZE).U32(message.nPrize).Send();
    return 1;
}

int CRouletteSpec::OnOpenNum(CPacketBuffer* buffer)
{
    NotifyRouletteOpenNum message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_ROULETTE_OPEN_NUM).U32(message.nOpenNum).Send();
    return 1;
}
