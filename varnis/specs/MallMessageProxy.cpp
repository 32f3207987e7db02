// The mall purchase.
#include "MallMessageProxy.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "ShopMessages.h"
#include "SpecDispatcher.h"

// Passes a mall purchase to the game server and brings the result back to the client. OnBuy reads
// the goods id and then the count and sends both; OnGoodsResult later turns the server's packet
// into a client notice. Nothing is stored in between, so a result is not matched to its request
// here.
std::span<const SpecRoute> CMallMessageProxy::Routes()
{
    using S = CMallMessageProxy;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2S_MALL_BUY, &S::OnBuy),
        SpecRoute::Packet(NotifyGoodsResult::kId, INLMSG_GS2C_GOODS_BUY_RESULT, &S::OnGoodsResult),
    };
    return kRoutes;
}

CMallMessageProxy::CMallMessageProxy()
{
    RegisterRoutes(Routes());
}

int CMallMessageProxy::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CMallMessageProxy::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

int CMallMessageProxy::OnBuy(IMessageReader* reader)
{
    if (!reader)
        return 0;
    const uint32_t goodsId = ReadRequestU32(reader);
    const uint32_t count = ReadRequestU32(reader);
    BuyGoodsMessage message(CSpecDispatcher::kSlotGame, goodsId, count);
    // The send result is not passed on: 1 says that the request was handled, not that it was
    // delivered.
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CMallMessageProxy::OnGoodsResult(CPacketBuffer* buffer)
{
    NotifyGoodsResult message(buffer);
    if (!message.IsValid())
        return 1;
    // The mall window keys its entries by the low half of the goods id.
    CClientNotify(INLMSG_S2C_GOODS_BUY_RESULT)
        .U32(message.nResult)
        .U32(uint32_t(message.nValue64))
        .U32(message.nValue)
        .Send();
    return 1;
}
