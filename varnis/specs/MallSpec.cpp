// The gold trade spec.
#include "MallSpec.h"

#include <string>

#include "ClientNotify.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "TradeMessages.h"
#include "iltmessage.h"

// Relays gold trading between the client and the game server: three client requests become
// packets, and three server packets become client notices. The handlers keep no trade state; each
// one reads its fields in message order, builds one message and forwards it. The constructor
// registers the routes that OnRequest and OnPacket later search.
std::span<const SpecRoute> CMallSpec::Routes()
{
    using S = CMallSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_REQUEST_START_GOLDTRADE, &S::OnStartTrade),
        SpecRoute::Request(INLMSG_SUBMIT_GOLDTRADE, &S::OnSubmit),
        SpecRoute::Request(INLMSG_REQUEST_GETBACK, &S::OnGetBack),
        SpecRoute::Packet(GoldTradeFeeRateNotify::kId, INLMSG_GOLDTRADE_FEE_RATE_NOTIFY, &S::OnFeeRate),
        SpecRoute::Packet(StartGoldTradeResult::kId, INLMSG_GOLDTRADE_START_RESULT, &S::OnStartResult),
        SpecRoute::Packet(SubmitGoldTradeResult::kId, INLMSG_SUBMIT_GOLDTRADE_RESULT, &S::OnSubmitResult),
    };
    return kRoutes;
}

CMallSpec::CMallSpec()
{
    RegisterRoutes(Routes());
}

int CMallSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CMallSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// --- requests: each answers 1 whatever the send gives ---------------------------------

int CMallSpec::OnStartTrade(IMessageReader* reader)
{
    RequestStartGoldTrade message(CSpecDispatcher::kSlotGame, uint8_t(ReadRequestU32(reader, 8)));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CMallSpec::OnSubmit(IMessageReader* reader)
{
    const uint8_t kind = uint8_t(ReadRequestU32(reader, 8));
    const uint32_t amount = ReadRequestU32(reader);
    // Read straight from the reader, so a null one has to be caught here; the money is then 0.
    const uint64_t money = reader ? reader->ReadBits64(64) : 0;
    RequestSubmitGoldTrade message(CSpecDispatcher::kSlotGame, kind, amount, money);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CMallSpec::OnGetBack(IMessageReader* reader)
{
    const uint8_t kind = uint8_t(ReadRequestU32(reader, 8));
    std::string text = ReadRequestText(reader);
    // Keeps the text below kGetBackTextSize: a text of exactly that length loses one byte, and one
    // a byte shorter goes through whole.
    if (text.size() >= kGetBackTextSize)
        text.resize(kGetBackTextSize - 1);
    // Follows the text in the message, so it can be read only after the text has been taken out.
    const uint32_t value = ReadRequestU32(reader);
    RequestGetGoldTrade message(CSpecDispatcher::kSlotGame, kind, text, value);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- messages ------------------------------------------------------------------------

int CMallSpec::OnFeeRate(CPacketBuffer* buffer)
{
    GoldTradeFeeRateNotify message(buffer);
    // nValue2 goes out before nValue1, and the client has to read them in that order. An invalid
    // packet sends no notice but still gives 1.
    if (message.IsValid())
        CClientNotify(INLMSG_GOLDTRADE_FEE_RATE_NOTIFY).U32(message.nValue2).U32(message.nValue1).Send();
    return 1;
}

int CMallSpec::OnStartResult(CPacketBuffer* buffer)
{
    StartGoldTradeResult message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_GOLDTRADE_START_RESULT).Bits(message.byResult, 8).Bits(message.byValue, 8).Send();
    return 1;
}

int CMallSpec::OnSubmitResult(CPacketBuffer* buffer)
{
    SubmitGoldTradeResult message(buffer);
    // The client must read the fields in this order and at these widths: 8, 32, 64, 64, 32 and 64
    // bits. One wrong width would shift everything after it.
    if (message.IsValid())
        CClientNotify(INLMSG_SUBMIT_GOLDTRADE_RESULT)
            .Bits(message.byResult, 8)
            .U32(message.nValue1)
            .U64(message.nValue2)
            .U64(message.nValue3)
            .U32(message.nValue4)
            .U64(message.nValue5)
            .Send();
    return 1;
}
