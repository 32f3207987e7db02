// The character's currencies: the amounts, the coins paid by default, the
// exchange rates and the account's remaining game points; forwards currency
// exchanges. The client module reads the state by position, so the members
// keep their order and widths.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The amounts of one character, in the smallest unit.
struct CharCurrencyBlock {
    uint32_t nValue = 0;
    uint32_t nPadding = 0;
    uint64_t nGold = 0;
    uint64_t nGoldTicket = 0;
    uint64_t nSilver = 0;
    uint64_t nSilverTicket = 0;
};
static_assert(sizeof(CharCurrencyBlock) == 40);
static_assert(offsetof(CharCurrencyBlock, nGold) == 8);
static_assert(offsetof(CharCurrencyBlock, nGoldTicket) == 16);
static_assert(offsetof(CharCurrencyBlock, nSilver) == 24);
static_assert(offsetof(CharCurrencyBlock, nSilverTicket) == 32);

class CCurrencyManageSpec : public CDataObject {
public:
    // Currency ids of the exchange messages.
    enum : uint32_t { kGold = 1, kGoldTicket = 2, kSilver = 3, kSilverTicket = 4, kGamePoints = 10 };

    CCurrencyManageSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;

    virtual const CharCurrencyBlock* GetCharCurrency();
    // Two bytes: pay in gold tickets before gold, in silver tickets before
    // silver.
    virtual const uint8_t* GetCoinInfo();
    virtual uint64_t GetRemainPoints();
    // Gold received per game point.
    virtual int32_t GetChargeRate();
    // Silver per gold, silver tickets per gold ticket.
    virtual int32_t GetSilverRate();
    virtual int32_t GetSilverTicketRate();

    uint64_t m_nRemainPoints = 0;
    CharCurrencyBlock m_Currency;
    uint8_t m_byCoinInfo[2] = {};
    int32_t m_nChargeRate = 1;
    int32_t m_nSilverRate = 99;
    int32_t m_nSilverTicketRate = 99;

private:
    static std::span<const SpecRoute> Routes();

    int OnExchange(IMessageReader* reader);
    int OnDialogState(IMessageReader* reader);
    int OnSetDefaultCoins(IMessageReader* reader);
    int OnQueryGamePoints(IMessageReader* reader);
    int OnRates(CPacketBuffer* buffer);
    int OnCurrency(CPacketBuffer* buffer);
    int OnCurrencyAction(CPacketBuffer* buffer);
    int OnExchangeConfirm(CPacketBuffer* buffer);
    int OnExchangeReject(CPacketBuffer* buffer);
    int OnGamePoints(CPacketBuffer* buffer);
};
