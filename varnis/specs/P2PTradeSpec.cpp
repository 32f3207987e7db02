// The person-to-person trade spec.
#include "P2PTradeSpec.h"

#include <string>

#include "ClientNotify.h"
#include "DAOPartner.h"
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ServerObjectMgr.h"
#include "ShopManage.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "TradeMessages.h"
#include "TrumpSpec.h"

// Relays a person-to-person trade between the client and the game server. Client requests become
// trade messages to the server, and the server's raw packets become client events. Item packets
// also change the trade containers in the item DAO, where the container byte tells the player's
// own goods (kBagSide) from the partner's. The handlers keep no trade state in the class, so the
// order of the steps rests with the two ends.
std::span<const SpecRoute> CP2PTradeSpec::Routes()
{
    using S = CP2PTradeSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_TRADE_OFFERGOLD, &S::OnOfferGold),
        SpecRoute::Request(INLMSG_TRADE_FINISH, &S::OnFinish),
        SpecRoute::Request(INLMSG_TRADE_CONFIRM, &S::OnConfirm),
        SpecRoute::Request(INLMSG_TRADE_SUBMIT, &S::OnSubmit),
        SpecRoute::RawPacket(TradeStartedMessage::kId, &S::OnStarted),
        SpecRoute::RawPacket(TradeStatusMessage::kId, &S::OnStatus),
        SpecRoute::RawPacket(TradeItemAddedMessage::kId, &S::OnItemAdded),
        SpecRoute::RawPacket(TradeItemRemovedMessage::kId, &S::OnItemRemoved),
        SpecRoute::RawPacket(TradeOfferGoldConfirm::kId, &S::OnGoldConfirm),
        SpecRoute::RawPacket(TradeServerConfirm::kId, &S::OnServerConfirm),
        SpecRoute::RawPacket(TradeServerSubmit::kId, &S::OnServerSubmit),
        SpecRoute::RawPacket(TradeServerFinish::kId, &S::OnServerFinish),
        SpecRoute::RawPacket(TradeServerReleaseConfirm::kId, &S::OnReleaseConfirm),
    };
    return kRoutes;
}

CP2PTradeSpec::CP2PTradeSpec()
{
    RegisterRoutes(Routes());
}

int CP2PTradeSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CP2PTradeSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

// --- requests ----------------------------------------------------------------------------

int CP2PTradeSpec::OnOfferGold(IMessageReader* reader)
{
    // The offer is marked with kOwnSide, the same value OnGoldConfirm compares against to tell the
    // player's gold from the partner's.
    TradeOfferGoldMessage message(CSpecDispatcher::kSlotGame, kOwnSide, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CP2PTradeSpec::OnFinish(IMessageReader*)
{
    TradeFinishMessage message(CSpecDispatcher::kSlotGame, 1);
    return GetSpecDispatcher()->SendToGame(message);
}

int CP2PTradeSpec::OnConfirm(IMessageReader*)
{
    TradeConfirmMessage message(CSpecDispatcher::kSlotGame, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

int CP2PTradeSpec::OnSubmit(IMessageReader*)
{
    TradeSubmitMessage message(CSpecDispatcher::kSlotGame, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- messages ------------------------------------------------------------------------------

int CP2PTradeSpec::OnStarted(CPacketBuffer* buffer)
{
    TradeStartedMessage message(buffer);
    // Without a complete message there are no names to show, so the client is not told of a trade.
    if (!message.IsValid())
        return 1;
    CClientNotify(INLMSG_TRADE_START).TextHandle(message.strName1.c_str()).TextHandle(message.strName2.c_str()).Send();
    return 1;
}

int CP2PTradeSpec::OnStatus(CPacketBuffer* buffer)
{
    // The status is read and goes no further: no event, no change to the containers.
    TradeStatusMessage message(buffer);
    return 1;
}

int CP2PTradeSpec::OnItemAdded(CPacketBuffer* buffer)
{
    TradeItemAddedMessage message(buffer);
    // A record cut short is no item.
    if (!message.IsValid())
        return 1;
    const uint8_t side = message.byContainer;
    const uint32_t slot = message.wSlot;
    ITEM_INSTANCE record{};
    // Fills just the ItemEntry part from the message; the remaining fields of the instance keep
    // their initial values.
    static_cast<ItemEntry&>(record) = message.stItem;
    const std::string key(CItemDAO::ItemKeyText(record));

    const ItemTemplate* itemTemplate = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(record.nTemplateId) : nullptr;
    // Talismans and partners have details held outside the item record. They are requested when no
    // detail is known under the item's key, so an item whose detail is already there causes no new
    // request. Without a template neither request is made, but the item is still placed.
    if (itemTemplate) {
        const uint32_t playerId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
        if (itemTemplate->nItemType == CItemDAO::kItemTypeTalisman && g_pTrumpSpec &&
            !g_pTrumpSpec->GetTrumpInfo(key.c_str()))
            g_pTrumpSpec->RequestTrumpDetail(playerId, side, slot);
        else if (itemTemplate->nItemType == CItemDAO::kItemTypePartner && g_pDaoFellow &&
                 !g_pDaoFellow->GetPartnerByItemGuid(key.c_str()))
            g_pDaoFellow->RequestPartnerDetail(side, slot);
    }
    // The detail requests above do not depend on the item DAO; placing the item and the event
    // below do.
    if (!g_pItemDAO)
        return 1;
    // The player's own item is stored under the bag container with its record as it arrived, and
    // no event follows.
    if (side == kBagSide) {
        g_pItemDAO->PutTradeItem(CItemDAO::kContainerBag, slot, message.nValue, record);
        return 1;
    }
    // For the partner's item the trade's side, slot and count replace what the record brought, so
    // the stored record agrees with its place in the trade container.
    record.byContainer = side;
    record.bySlot = uint8_t(slot);
    record.nStackCount = message.nValue;
    g_pItemDAO->PutTradeItem(CItemDAO::kContainerTradeOther, slot, message.nValue, record);
    // Sent after the item is stored, so a listener that reads the container finds it there.
    CSpecDispatcher::NotifyClient(INLMSG_TRADE_OPPOSITEUPDATE);
    return 1;
}

int CP2PTradeSpec::OnItemRemoved(CPacketBuffer* buffer)
{
    TradeItemRemovedMessage message(buffer);
    if (!message.IsValid())
        return 1;
    // Mirrors OnItemAdded: the player's own side is cleared without an event, the partner's side
    // with one.
    if (message.byContainer == kBagSide) {
        if (g_pItemDAO)
            g_pItemDAO->ClearTradeItem(CItemDAO::kContainerBag, message.nSlot);
        return 1;
    }
    if (g_pItemDAO)
        g_pItemDAO->ClearTradeItem(CItemDAO::kContainerTradeOther, message.nSlot);
    CSpecDispatcher::NotifyClient(INLMSG_TRADE_OPPOSITEUPDATE);
    return 1;
}

int CP2PTradeSpec::OnGoldConfirm(CPacketBuffer* buffer)
{
    TradeOfferGoldConfirm message(buffer);
    // The first value is 1 for the player's own gold and 0 for the partner's, so 500 offered by
    // the partner goes out as 0, 500.
    if (message.IsValid())
        CClientNotify(INLMSG_TRADE_OFFERGOLDCONFIRM)
            .U32(message.byMoneyType == kOwnSide ? 1 : 0)
            .U32(message.nAmount)
            .Send();
    return 1;
}

int CP2PTradeSpec::OnServerConfirm(CPacketBuffer* buffer)
{
    // Neither this handler nor OnServerSubmit uses a field of its message; the event alone tells
    // the client which step was reached.
    TradeServerConfirm message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_TRADE_SERVER_CONFIRM);
    return 1;
}

int CP2PTradeSpec::OnServerSubmit(CPacketBuffer* buffer)
{
    TradeServerSubmit message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_TRADE_SERVER_SUBMIT);
    return 1;
}

int CP2PTradeSpec::OnServerFinish(CPacketBuffer* buffer)
{
    TradeServerFinish message(buffer);
    if (!message.IsValid())
        return 1;
    // The same server message ends a shop deal and a plain trade. A current shop that is live
    // selects the shop event; no shop, or one that is not live, selects the trade event.
    const IShop* shop = g_pShopManage ? g_pShopManage->GetCurrentShop() : nullptr;
    const uint32_t event = shop && shop->IsLive() ? INLMSG_SHOP_SERVER_FINISH : INLMSG_TRADE_SERVER_FINISH;
    CClientNotify(event).U32(message.nResult).Send();
    return 1;
}

int CP2PTradeSpec::OnReleaseConfirm(CPacketBuffer* buffer)
{
    TradeServerReleaseConfirm message(buffer);
    if (!message.IsValid())
        return 1;
    // The client gets one bit: 1 when the released character is the local player, otherwise 0,
    // which is also the answer without an object manager.
    const bool own = g_pServerObjectMgr && message.nCharId == g_pServerObjectMgr->GetPlayerId();
    CClientNotify(INLMSG_UNLOCK_TRADE).Bits(own ? 1 : 0, 1).Send();
    return 1;
}
