// Gold trade: the market rows and own orders of the web lists, their
// reading, the three requests the market panel and the order dialogs send,
// and the money sums and limits of the order dialogs. One ding of gold is
// 10,000 wen; prices are wen of silver per ding; no balance of gold or
// silver may pass 99,999,999 wen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int64_t kGoldTradeBalanceCap = 99999999;
constexpr int32_t kGoldTradeCountCap = 9999;
constexpr int32_t kGoldTradeWenPerDing = 10000;

// A market row: ding still offered or wanted, and its price.
struct GoldTradeOffer {
    int32_t count = 0;
    int32_t unitPrice = 0;
};

// One of the player's own orders, copied by value into the order dialogs.
struct GoldTradeOrder {
    static constexpr size_t kUuidSize = 37;
    char uuid[kUuidSize] = {};
    int32_t state = 0; // 0 open, 1 completed, 2 timed out
    int32_t unitPrice = 0;
    int32_t remaining = 0;
    int32_t total = 0;
};

// A market reply: false (list unchanged, the parser's error text in
// 'error') when it does not parse; false (unchanged) without "query";
// else the rows in reply order, the count capped at 9,999.
bool ReadGoldTradeMarketReply(const std::string& body, std::vector<GoldTradeOffer>& rows, std::string* error);
// An own reply: the list is emptied first; the total capped at 9,999.
bool ReadGoldTradeOwnReply(const std::string& body, std::vector<GoldTradeOrder>& rows, std::string* error);

// The requests (group 6).
enum : uint8_t { GOLDTRADE_ENTRUST_SALE = 1, GOLDTRADE_ENTRUST_BUY = 2 };
enum : uint8_t {
    GOLDTRADE_SUBMIT_ENTRUST_SALE = 1,
    GOLDTRADE_SUBMIT_ENTRUST_BUY = 2,
    GOLDTRADE_SUBMIT_SELL = 3,
    GOLDTRADE_SUBMIT_BUY = 4,
};
void SendStartGoldTrade(uint8_t kind);
void SendSubmitGoldTrade(uint8_t action, uint32_t count, int32_t unitPrice);
void SendGoldTradeGetBack(uint8_t action, const char* uuid, uint32_t remaining);

// Whether balance + amount stays within the cap (64-bit).
inline bool GoldTradeFits(uint64_t balance, int64_t amount)
{
    return int64_t(balance) + amount <= kGoldTradeBalanceCap;
}
// A fee: trunc(amount x rate) in single precision, as the rates come.
int64_t GoldTradeFee(int64_t amount, float rate);
// The entrusted dialogs' figures.
struct GoldTradeEntrustSums {
    int64_t total = 0;  // count x price, wen of silver
    int64_t fee = 0;    // buy: of silver; sale: of gold
    int64_t needed = 0; // what the player must own: silver (buy) or gold (sale)
};
GoldTradeEntrustSums ComputeGoldTradeEntrust(bool buyOrder, int32_t count, int32_t price, float rate);
