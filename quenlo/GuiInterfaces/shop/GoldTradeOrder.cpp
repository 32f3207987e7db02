/*
 * Turns the XML replies of the gold trade lists into plain rows, writes the three trade requests
 * to the server, and works out the fee and the sum needed for an order. The readers share one
 * parse step and one attribute reader, so a missing number becomes 0 in both lists. The sums are
 * carried in 64 bits and pass through GoldTradeFee, which keeps a fee within range.
 */
#include "GoldTradeOrder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <tinyxml.h>

#include "InlMsg.h"
#include "ShellMessages.h"
#include "XmlText.h"

namespace {

// Parses in 64 bits and keeps the low 32, so "4294967297" gives 1. A missing attribute, or text
// without leading digits, gives 0.
int32_t GoldAttrInt(const TiXmlElement& row, const char* name)
{
    const char* text = row.Attribute(name);
    return text ? int32_t(uint32_t(std::strtoll(text, nullptr, 10))) : 0;
}

int32_t GoldCapCount(int32_t count)
{
    return count > kGoldTradeCountCap ? kGoldTradeCountCap : count;
}

// The "query" element, or null with the parse error (if any) reported.
const TiXmlElement* GoldParseQuery(TiXmlDocument& document, const std::string& body, std::string* error)
{
    ParseXmlText(document, body);
    if (document.Error()) {
        if (error)
            *error = document.ErrorDesc() ? document.ErrorDesc() : "";
        return nullptr;
    }
    return document.FirstChildElement("query");
}

} // namespace

bool ReadGoldTradeMarketReply(const std::string& body, std::vector<GoldTradeOffer>& rows, std::string* error)
{
    TiXmlDocument document;
    const TiXmlElement* query = GoldParseQuery(document, body, error);
    if (!query)
        return false;
    // Emptied only after the reply has proved readable, so a failed refresh leaves the former rows
    // on display.
    rows.clear();
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        GoldTradeOffer offer;
        offer.count = GoldCapCount(GoldAttrInt(*row, "remain_num_sum"));
        offer.unitPrice = GoldAttrInt(*row, "unit_price");
        rows.push_back(offer);
    }
    return true;
}

bool ReadGoldTradeOwnReply(const std::string& body, std::vector<GoldTradeOrder>& rows, std::string* error)
{
    rows.clear();
    TiXmlDocument document;
    const TiXmlElement* query = GoldParseQuery(document, body, error);
    if (!query)
        return false;
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        GoldTradeOrder order;
        // Copies at most 36 characters into the zeroed array, so its last byte stays the
        // terminator. Without the attribute the id stays empty.
        if (const char* uuid = row->Attribute("trade_uuid"))
            std::strncpy(order.uuid, uuid, GoldTradeOrder::kUuidSize - 1);
        order.unitPrice = GoldAttrInt(*row, "unit_price");
        order.remaining = GoldAttrInt(*row, "remain_num");
        order.total = GoldCapCount(GoldAttrInt(*row, "total_num"));
        order.state = GoldAttrInt(*row, "trade_state");
        rows.push_back(order);
    }
    return true;
}

void SendStartGoldTrade(uint8_t kind)
{
    CShellRequest(INLMSG_REQUEST_START_GOLDTRADE).Bits(kind, 8).ToServer(0);
}

void SendSubmitGoldTrade(uint8_t action, uint32_t count, int32_t unitPrice)
{
    // The price is widened with its sign first, so a negative one keeps its value in the 64-bit
    // field.
    CShellRequest(INLMSG_SUBMIT_GOLDTRADE).Bits(action, 8).U32(count).U64(uint64_t(int64_t(unitPrice))).ToServer(0);
}

void SendGoldTradeGetBack(uint8_t action, const char* uuid, uint32_t remaining)
{
    CShellRequest(INLMSG_REQUEST_GETBACK).Bits(action, 8).Text(uuid).U32(remaining).ToServer(0);
}

int64_t GoldTradeFee(int64_t amount, float rate)
{
    // Rounds toward zero: 5 at a rate of 0.5 is 2.5, giving 2. The range test below is written so
    // that a NaN fails it too and gives 0; converting such values to an integer would be
    // undefined.
    const double fee = std::trunc(double(amount) * double(rate));
    // A hostile rate cannot make the fee leave the 64-bit range.
    if (!(fee > -9.0e18 && fee < 9.0e18))
        return fee > 0 ? INT64_MAX : 0;
    return int64_t(fee);
}

GoldTradeEntrustSums ComputeGoldTradeEntrust(bool buyOrder, int32_t count, int32_t price, float rate)
{
    GoldTradeEntrustSums sums;
    // Widened before multiplying: 9,999 at 1,000,000 is 9,999,000,000, too large for 32 bits.
    sums.total = int64_t(count) * int64_t(price);
    // Without a positive price the displayed fee stays 0.
    if (price > 0)
        sums.fee = buyOrder ? GoldTradeFee(sums.total, rate) : GoldTradeFee(count, rate);
    // The fee is computed anew, not taken from sums.fee, so a sale without a price still counts
    // it. Buying 3 at 200 with rate 0.5 needs 600 + 300 = 900; selling 3 with rate 2 needs 30,000
    // + 6 = 30,006.
    sums.needed = buyOrder ? sums.total + GoldTradeFee(sums.total, rate)
                           : int64_t(count) * kGoldTradeWenPerDing + GoldTradeFee(count, rate);
    return sums;
}
