// The business run spec.
#include "BusinessSpec.h"

#include <cstring>

#include "CharMiscMessages.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"

// Passes the player's business actions to the game server and keeps the goods and sale rates that
// the server reports. An inventory packet replaces both lists before the client notice goes out,
// so a listener reads the new lists. An action response is only passed on as a notice and changes
// nothing held here; the lists change with the next inventory packet.
std::span<const SpecRoute> CBusinessSpec::Routes()
{
    using S = CBusinessSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_BUSINESS_ACTION_REQUEST, &S::OnAction),
        SpecRoute::Packet(BusinessInventoryNotify::kId, INLMSG_BUSINESS_INVENTORY_NOTIFY, &S::OnInventory),
        SpecRoute::Packet(BusinessActionResponse::kId, INLMSG_BUSINESS_ACTION_RESPONSE, &S::OnActionResponse),
    };
    return kRoutes;
}

CBusinessSpec::CBusinessSpec()
{
    RegisterRoutes(Routes());
}

int CBusinessSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CBusinessSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// The request names action, position kind, total price, position and count;
// the record the server reads puts the total price last.
int CBusinessSpec::OnAction(IMessageReader* reader)
{
    // All five values are read in request order first, because they are sent in a different one.
    uint32_t r[5];
    for (uint32_t& value : r)
        value = ReadRequestU32(reader);
    // A request of 1, 2, 500, 3, 10 goes out as 1, 2, 3, 10, 500.
    BusinessActionRequest message(CSpecDispatcher::kSlotGame, r[0], r[1], r[3], r[4], r[2]);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CBusinessSpec::OnInventory(CPacketBuffer* buffer)
{
    BusinessInventoryNotify message(buffer);
    // An invalid packet keeps the old goods and rates and sends no notice.
    if (!message.IsValid())
        return 1;
    m_Goods.clear();
    m_Goods.reserve(message.vGoods.size());
    for (const IdValuePair& pair : message.vGoods)
        m_Goods.push_back({pair.nId, pair.nValue});
    m_SaleRates.clear();
    m_SaleRates.reserve(message.vGoods2.size());
    for (const IdValuePair& pair : message.vGoods2) {
        BusinessSaleRate rate;
        rate.nGoodsClass = pair.nId;
        // The value carries the bits of a float, so they are copied, not converted: 0x3F800000
        // becomes 1.0, where a cast would give 1065353216.
        std::memcpy(&rate.fRate, &pair.nValue, sizeof rate.fRate);
        m_SaleRates.push_back(rate);
    }
    CClientNotify(INLMSG_BUSINESS_INVENTORY_NOTIFY)
        .U32(message.nValue1)
        .U32(message.nValue2)
        .Bits(message.nValue, 8)
        .Send();
    return 1;
}

int CBusinessSpec::OnActionResponse(CPacketBuffer* buffer)
{
    BusinessActionResponse message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_BUSINESS_ACTION_RESPONSE).U32(message.nValue).Bits(message.nResult, 8).Send();
    return 1;
}
