// The currency spec.
#include "CurrencyManageSpec.h"

#include <algorithm>

#include "CharData.h"
#include "ClientNotify.h"
#include "CurrencyControlMessages.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "ShopMessages.h"
#include "SpecDispatcher.h"
#include "SystemMessageSink.h"
#include "iltmessage.h"

namespace {

// The system message of each exchange refusal (reasons 1 to 6); reason 7
// carries its own text.
constexpr uint32_t kRejectMessages[] = {5135, 5136, 5140, 5142, 5143, 5182};
// This must stay above the last reason covered by the table. A seventh table entry would make the
// range test in OnExchangeReject claim reason 7 first, and the server's text would no longer be
// shown.
constexpr uint32_t kRejectWithText = 7;

// The position in nAmounts decides the currency: gold, gold ticket, silver, silver ticket.
// OnCurrency and OnCurrencyAction both store through here, so the mapping exists once.
void StoreBlock(CharCurrencyBlock& block, const CharCurrencyEntry& entry)
{
    block.nValue = entry.nValue;
    block.nGold = entry.nAmounts[0];
    block.nGoldTicket = entry.nAmounts[1];
    block.nSilver = entry.nAmounts[2];
    block.nSilverTicket = entry.nAmounts[3];
}

} // namespace

// Client requests and server packets share this table. OnRequest and OnRawPacket each search it
// for their own kind, and the constructor registers it.
std::span<const SpecRoute> CCurrencyManageSpec::Routes()
{
    using S = CCurrencyManageSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_CURRENCY_EXCHANGE_REQUEST, &S::OnExchange),
        SpecRoute::Request(INLMSG_CURRENCY_DIALOG_STATE, &S::OnDialogState),
        SpecRoute::Request(INLMSG_CURRENCY_SET_DEFAULT_CONSUME_COINTYPE, &S::OnSetDefaultCoins),
        SpecRoute::Request(INLMSG_CURRENCY_QUERY_GAME_POINT, &S::OnQueryGamePoints),
        SpecRoute::RawPacket(CurrencyRateNofity::kId, &S::OnRates),
        SpecRoute::RawPacket(CharCurrencyNotify::kId, &S::OnCurrency),
        SpecRoute::RawPacket(CharCurrencyAction::kId, &S::OnCurrencyAction),
        SpecRoute::RawPacket(CurrencyExchangeConfirm::kId, &S::OnExchangeConfirm),
        SpecRoute::RawPacket(CurrencyExchangeReject::kId, &S::OnExchangeReject),
        SpecRoute::RawPacket(NotifyDummyCoin::kId, &S::OnGamePoints),
    };
    return kRoutes;
}

CCurrencyManageSpec::CCurrencyManageSpec()
{
    RegisterRoutes(Routes());
}

int CCurrencyManageSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CCurrencyManageSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

// The pointer is never null and refers to the live block, which OnCurrency and OnCurrencyAction
// overwrite in place.
const CharCurrencyBlock* CCurrencyManageSpec::GetCharCurrency()
{
    return &m_Currency;
}

// Points at two bytes, the chosen coin settings. They are 0 or 1 after a client request, but
// OnCurrency stores the server's bytes as they come.
const uint8_t* CCurrencyManageSpec::GetCoinInfo()
{
    return m_byCoinInfo;
}

uint64_t CCurrencyManageSpec::GetRemainPoints()
{
    return m_nRemainPoints;
}

int32_t CCurrencyManageSpec::GetChargeRate()
{
    return m_nChargeRate;
}

int32_t CCurrencyManageSpec::GetSilverRate()
{
    return m_nSilverRate;
}

int32_t CCurrencyManageSpec::GetSilverTicketRate()
{
    return m_nSilverTicketRate;
}

// --- requests ------------------------------------------------------------------------

int CCurrencyManageSpec::OnExchange(IMessageReader* reader)
{
    // The reads follow the order of the request: source, target, amount.
    const uint32_t source = ReadRequestU32(reader);
    const uint32_t target = ReadRequestU32(reader);
    const uint32_t amount = ReadRequestU32(reader);
    // Source and target are narrowed to 16 bits, so 0x10005 would go out as 5, while the amount
    // keeps its 32 bits. The balances in m_Currency stay as they are until a server message
    // replaces them.
    CurrencyExchangeRequest message(CSpecDispatcher::kSlotGame, uint16_t(source), uint16_t(target), amount);
    return GetSpecDispatcher()->SendToGame(message);
}

int CCurrencyManageSpec::OnDialogState(IMessageReader* reader)
{
    const uint8_t state = uint8_t(ReadRequestU32(reader, 8));
    // A null reader sends 0 here, so the message still goes out complete.
    const uint64_t value = reader ? reader->ReadBits64(64) : 0;
    GUIControlMessage message(CSpecDispatcher::kSlotGame, state, value);
    return GetSpecDispatcher()->SendToGame(message);
}

int CCurrencyManageSpec::OnSetDefaultCoins(IMessageReader* reader)
{
    // Only the value 1 switches a setting on; 0, 2 or 7 are all stored as 0.
    m_byCoinInfo[0] = ReadRequestU32(reader) == 1 ? 1 : 0;
    m_byCoinInfo[1] = ReadRequestU32(reader) == 1 ? 1 : 0;
    CharCoinSetEntry coins;
    // The stored bytes are sent, so the server receives the same normalised values that
    // GetCoinInfo returns. They are kept even if the send fails, until OnCurrency brings the
    // server's own.
    coins.byValue1 = m_byCoinInfo[0];
    coins.byValue2 = m_byCoinInfo[1];
    CharCoinSetNotify message(CSpecDispatcher::kSlotGame, coins);
    return GetSpecDispatcher()->SendToGame(message);
}

int CCurrencyManageSpec::OnQueryGamePoints(IMessageReader*)
{
    // The query needs the player's character id, so without an object manager or a player nothing
    // is sent and the result is 0.
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!player)
        return 0;
    QueryDummyCoin message(CSpecDispatcher::kSlotGame, player->GetCharId());
    return GetSpecDispatcher()->SendToGame(message);
}

// --- messages ------------------------------------------------------------------------

int CCurrencyManageSpec::OnRates(CPacketBuffer* buffer)
{
    CurrencyRateNofity message(buffer);
    if (!message.IsValid())
        return 1;
    // A shorter list sets the rates it carries; the others keep theirs.
    int32_t* rates[] = {&m_nChargeRate, &m_nSilverRate, &m_nSilverTicketRate};
    // The smaller count keeps the loop inside both lists: two received rates set the charge and
    // silver rates, and five set three, with the rest ignored.
    const size_t n = std::min(message.vRates.size(), std::size(rates));
    for (size_t i = 0; i < n; ++i)
        *rates[i] = int32_t(message.vRates[i]);
    CClientNotify(INLMSG_CURRENCY_RATE_NOTIFY).Send();
    return 1;
}

int CCurrencyManageSpec::OnCurrency(CPacketBuffer* buffer)
{
    CharCurrencyNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The new balances and coin settings are stored before the notification. It carries no data,
    // so a client that reacts by calling the getters must already find them.
    StoreBlock(m_Currency, message.stCurrency);
    m_byCoinInfo[0] = message.stCoinSet.byValue1;
    m_byCoinInfo[1] = message.stCoinSet.byValue2;
    CClientNotify(INLMSG_CURRENCY_NOTIFY).Send();
    return 1;
}

int CCurrencyManageSpec::OnCurrencyAction(CPacketBuffer* buffer)
{
    CharCurrencyAction message(buffer);
    if (!message.IsValid())
        return 1;
    // Only the balances are replaced here; unlike OnCurrency, this message leaves m_byCoinInfo as
    // it was.
    StoreBlock(m_Currency, message.stCurrency);
    // The prompt carries the block as it lies in memory, padding included.
    CClientNotify(INLMSG_S2C_CURRENCY_ACTION_PROMPT)
        .Bits(message.nValue1, 16)
        .Bits(message.nValue2, 16)
        .Bits(message.nValue3, 16)
        .U32(message.nValue4)
        .Data(&m_Currency, sizeof(m_Currency) * 8)
        .Send();
    // The prompt describes this one action; the general notification follows so that other
    // displays of the balances refresh too.
    CClientNotify(INLMSG_CURRENCY_NOTIFY).Send();
    return 1;
}

int CCurrencyManageSpec::OnExchangeConfirm(CPacketBuffer* buffer)
{
    CurrencyExchangeConfirm message(buffer);
    if (!message.IsValid())
        return 1;
    // The server's figures are relayed for the client to show, and no balance changes at this
    // point.
    CClientNotify(INLMSG_S2C_EXCHANGE_CONFIRM)
        .Bits(message.nType1, 16)
        .Bits(message.nType2, 16)
        .U32(message.nValue1)
        .U32(message.nValue2)
        .U32(message.nValue3)
        .Send();
    return 1;
}

int CCurrencyManageSpec::OnExchangeReject(CPacketBuffer* buffer)
{
    CurrencyExchangeReject message(buffer);
    if (!message.IsValid())
        return 1;
    // Reasons count from 1 and the table from 0, so reason 3 reads index 2 and shows message 5140.
    // The lower bound keeps reason 0 from indexing before the table; reasons 0 and above 7 show
    // nothing.
    if (message.nReason >= 1 && message.nReason <= std::size(kRejectMessages))
        ShowSystemMessage(kRejectMessages[message.nReason - 1]);
    else if (message.nReason == kRejectWithText)
        ShowSystemText(message.strReason.c_str()); // the server's text, never a format
    return 1;
}

int CCurrencyManageSpec::OnGamePoints(CPacketBuffer* buffer)
{
    NotifyDummyCoin message(buffer);
    if (!message.IsValid())
        return 1;
    // Stored first because the notification carries no value; the client fetches it through
    // GetRemainPoints.
    m_nRemainPoints = message.nGamePoints;
    CClientNotify(INLMSG_CURRENCY_NOTIFY_GAME_POINT).Send();
    return 1;
}
