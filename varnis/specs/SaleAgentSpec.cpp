// The consignment sale agent spec.
#include "SaleAgentSpec.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "ShopMessages.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

namespace {

// A consignment id text as its fixed buffer holds it.
std::string ReadGoodsKey(IMessageReader* reader)
{
    // Shared by buying and taking back, so both send the same key for the same goods.
    std::string key = ReadRequestText(reader);
    // A text as long as the buffer is cut too, because the last place is needed for the
    // terminator: a buffer of n holds n - 1 characters.
    if (key.size() >= CSaleAgentSpec::kGoodsKeySize)
        key.resize(CSaleAgentSpec::kGoodsKeySize - 1);
    return key;
}

} // namespace

// The constructor and both dispatchers read this table; the static array behind it outlives the
// returned span.
std::span<const SpecRoute> CSaleAgentSpec::Routes()
{
    using S = CSaleAgentSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_SALEAGENT_BUY, &S::OnBuy),
        SpecRoute::Request(INLMSG_SALEAGENT_SALE, &S::OnSale),
        SpecRoute::Request(INLMSG_SALEAGENT_SALE_GETBACK, &S::OnGetBack),
        SpecRoute::Packet(NotifyURLAddr::kId, INLMSG_S2C_NOTIFY_URL, &S::OnUrl),
        SpecRoute::Packet(NotifySellAgentResult::kId, INLMSG_SALEAGENT_SALE_RESULT, &S::OnSaleResult),
        SpecRoute::Packet(UpdateStateFromSaleAgent::kId, INLMSG_SALEAGENT_UPDATE_STATE, &S::OnUpdateState),
    };
    return kRoutes;
}

CSaleAgentSpec::CSaleAgentSpec()
{
    RegisterRoutes(Routes());
}

// Reports 1 whatever the routing returns, so a caller cannot tell from the result whether a row
// matched the event.
int CSaleAgentSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    RouteRequest(Routes(), eventId, reader);
    return 1;
}

int CSaleAgentSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CSaleAgentSpec::Clear()
{
    m_strUrl.clear();
}

// The pointer belongs to m_strUrl and goes stale when a new address arrives or Clear runs, so
// callers should copy it if they keep it. Before the first address it points at an empty text.
const char* CSaleAgentSpec::GetUrlAddress()
{
    return m_strUrl.c_str();
}

// --- requests: a send that fails is dropped -------------------------------------------

int CSaleAgentSpec::OnBuy(IMessageReader* reader)
{
    BuyItemFromSaleAgent message(CSpecDispatcher::kSlotGame, ReadGoodsKey(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CSaleAgentSpec::OnSale(IMessageReader* reader)
{
    // The fields are read in the order and widths of the request: 16 bits of position, 32 of
    // duration, then 64 of price. Reading one with another width would shift all that follow.
    const uint16_t position = uint16_t(ReadRequestU32(reader, 16));
    const uint32_t duration = ReadRequestU32(reader);
    // Read from the reader itself, which therefore needs its own null check; without a reader the
    // price is 0.
    const uint64_t price = reader ? reader->ReadBits64(64) : 0;
    SellItemBySaleAgent message(CSpecDispatcher::kSlotGame, position, duration, price, 0);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CSaleAgentSpec::OnGetBack(IMessageReader* reader)
{
    RetakeItemFromSaleAgent message(CSpecDispatcher::kSlotGame, ReadGoodsKey(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- messages ------------------------------------------------------------------------

int CSaleAgentSpec::OnUrl(CPacketBuffer* buffer)
{
    NotifyURLAddr message(buffer);
    if (!message.IsValid())
        return 1;
    // Kept as received: the windows append their paths to it.
    m_strUrl = message.strURL;
    // The event carries no address, so it must follow the assignment: the listener reads the text
    // through GetUrlAddress.
    CSpecDispatcher::NotifyClient(INLMSG_S2C_NOTIFY_URL);
    return 1;
}

int CSaleAgentSpec::OnSaleResult(CPacketBuffer* buffer)
{
    NotifySellAgentResult message(buffer);
    if (!message.IsValid())
        return 1;
    // Each field goes out in a fixed order that the listener has to read back in the same way. The
    // three result bytes are widened to 32 bits, and nothing is kept here.
    CClientNotify(INLMSG_SALEAGENT_SALE_RESULT)
        .U32(message.byResult1)
        .U32(message.byResult2)
        .U32(message.byResult3)
        .U64(message.nValue64)
        .U32(message.nValue)
        .Text(message.strText.c_str())
        .Send();
    return 1;
}

int CSaleAgentSpec::OnUpdateState(CPacketBuffer* buffer)
{
    UpdateStateFromSaleAgent message(buffer);
    if (!message.IsValid())
        return 1;
    // As with the sale result, the event is the sole carrier of these values; the spec holds no
    // state for an agent.
    CClientNotify(INLMSG_SALEAGENT_UPDATE_STATE)
        .U32(message.nState)
        .U64(message.nValue64)
        .Text(message.strText.c_str())
        .Send();
    return 1;
}
