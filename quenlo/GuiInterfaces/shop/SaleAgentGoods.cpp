/*
 * Turns the XML reply of the consignment lists into records and works out the addresses, fee, page
 * range and sort keys around them. ReadSaleAgentReply parses the body, reads the header and passes
 * each row to ReadSaleAgentRow, which takes plain attributes directly and unpacks the binary ones
 * with ReadSaleAgentBytes. A refused row is skipped and the others are kept. The remaining
 * functions share no state and compute from their arguments alone.
 */
#include "SaleAgentGoods.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include <DataRecords.h>

#include "Base64.h"
#include "DataTemplate.h"
#include "KyvNumbers.h"
#include "XmlText.h"

namespace {

constexpr uint32_t kSaleItemTypeA = 11;
constexpr uint32_t kSaleItemTypeB = 47;

// A decimal attribute as the low 32 bits; a missing or non-numeric text is 0.
uint32_t SaleAttrWord(const TiXmlElement& row, const char* name)
{
    const char* text = row.Attribute(name);
    return text ? uint32_t(std::strtoll(text, nullptr, 10)) : 0;
}

const char* SaleAttrText(const TiXmlElement& row, const char* name)
{
    const char* text = row.Attribute(name);
    return text ? text : "";
}

// False when the row is to be dropped.
bool ReadSaleAgentRow(const TiXmlElement& row, SaleAgentGoods& goods)
{
    // The record starts zeroed and at most 250 of the 252 characters are written, so the key stays
    // terminated even when cut.
    std::strncpy(goods.sale_id, SaleAttrText(row, "sale_id"), SaleAgentGoods::kKeyChars);
    goods.bargainor_oid = SaleAttrWord(row, "bargainor_oid");
    goods.item_type = uint8_t(SaleAttrWord(row, "item_type"));
    goods.ext_type = uint8_t(SaleAttrWord(row, "ext_type"));
    goods.sale_state = uint8_t(SaleAttrWord(row, "sale_state"));
    // Going through int32_t keeps the sign: "-1" becomes 0xFFFFFFFF as a word and -1 again here.
    goods.price1 = int64_t(int32_t(SaleAttrWord(row, "price1")));
    goods.price2 = int64_t(int32_t(SaleAttrWord(row, "price2")));
    goods.req_year = uint16_t(SaleAttrWord(row, "req_year"));
    goods.creat_time = SaleAttrWord(row, "creat_time");
    goods.life_time = SaleAttrWord(row, "life_time");
    // The item bytes must be decoded first, since the template id that picks the next step lies
    // inside them.
    if (!ReadSaleAgentBytes(SaleAttrText(row, "item_instance"), &goods.item, sizeof(goods.item)))
        return false;
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(goods.ItemTemplateId()) : nullptr;
    if (!item)
        return false;
    // The same attribute holds a different record for each of the two item types, so the type
    // decides the target and which flag is set; for other types it isn't read.
    if (item->nItemType == kSaleItemTypeA) {
        if (!ReadSaleAgentBytes(SaleAttrText(row, "pet_instance"), &goods.instanceA, sizeof(goods.instanceA)))
            return false;
        goods.hasA = 1;
    } else if (item->nItemType == kSaleItemTypeB) {
        static_assert(sizeof(goods.instanceB) >= SaleAgentGoods::kInstanceBSize);
        if (!ReadSaleAgentBytes(SaleAttrText(row, "pet_instance"), &goods.instanceB, SaleAgentGoods::kInstanceBSize))
            return false;
        goods.hasB = 1;
    }
    return true;
}

} // namespace

bool ReadSaleAgentBytes(const char* text, void* field, size_t fieldSize)
{
    if (!text)
        return false;
    const char* comma = std::strchr(text, ',');
    // Exactly two parts: one comma, a length before it.
    if (!comma || comma == text || std::strchr(comma + 1, ','))
        return false;
    char* end = nullptr;
    const long long declared = std::strtoll(text, &end, 10);
    // The declared length may be smaller than the field but not larger, so a length of 237 is
    // refused for the 236-byte item.
    if (declared < 0 || size_t(declared) > fieldSize)
        return false;
    size_t length = size_t(declared);
    // The decoder writes only the whole groups that fit in n; its answer is
    // not what decides.
    Base64Decode(comma + 1, field, length);
    return true;
}

bool ReadSaleAgentReply(const std::string& body, WebQueryHeader& header, std::vector<SaleAgentGoods>& records)
{
    if (body.empty())
        return false;
    TiXmlDocument document;
    ParseXmlText(document, body, TIXML_ENCODING_UTF8);
    const bool headerRead = ReadQueryHeader(document, header);
    const TiXmlElement* query = document.Error() ? nullptr : document.FirstChildElement("query");
    if (!query)
        return false;
    // Cleared only once a query element exists; the failures above leave the caller's list alone.
    records.clear();
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        SaleAgentGoods goods;
        if (ReadSaleAgentRow(*row, goods))
            records.push_back(goods);
    }
    // A header that failed makes the answer false even though the rows have been replaced.
    return headerRead;
}

std::string BuildSaleAgentOwnUrl(const char* base, uint32_t charId)
{
    std::string url = base ? base : "";
    url += "/sa_itemlist.php?n=" + std::to_string(charId) + "&l=50&p=0";
    return url.size() > kSaleAgentMaxUrl ? std::string() : url;
}

std::string BuildSaleAgentOtherUrl(const char* base, const SaleAgentQuery& query)
{
    std::string url = base ? base : "";
    url += "/sa_useable.php?it=" + std::to_string(query.catalog) + "&YL=" + std::to_string(query.minLevel) +
           "&YH=" + std::to_string(query.maxLevel) + "&pg=" + std::to_string(query.page) +
           "&r=" + std::to_string(query.profession) + "&qt=" + std::to_string(query.quality) + "&st=0";
    if (query.subCatalog > 0)
        url += "&et=" + std::to_string(query.subCatalog);
    url += "&o=" + query.order + "&per=50";
    return url.size() > kSaleAgentMaxUrl ? std::string() : url;
}

int32_t SaleAgentFee(int32_t salePrice, uint32_t stackCount, int32_t hours)
{
    // 1/240 as the single-precision constant the fee was always taken with.
    const float perHour = 0.004166667f;
    // The product is taken in 64 bits, as price times stack can pass 32. Price 1000, stack 3 and
    // 24 hours give 3000 x 0.1, about 300 before the 0.5 that rounds it.
    const int64_t base = int64_t(salePrice) * int64_t(stackCount);
    const double fee = double(base) * double(float(hours) * perHour) + 0.5;
    const int32_t result = SaturateCast<int32_t>(fee);
    return result < 1 ? 1 : result;
}

SaleAgentPageInfo ComputeSaleAgentPage(const WebQueryHeader& header)
{
    SaleAgentPageInfo info;
    const int64_t limit = header.limit;
    const int64_t amount = header.amount;
    const int64_t page = header.page;
    if (limit <= 0) {
        // Nothing can be paged without a page size.
        info.canPrevious = page != 0;
        return info;
    }
    // Rounds up: 120 results at 50 a page give 169 / 50 = 3 pages. Page 2, counted from 0, then
    // covers 101 to 150, and the remainder of 20 cuts the end to 120.
    const int64_t pages = (amount + limit - 1) / limit;
    info.pages = int32_t(amount > 0 ? pages : 0);
    if (amount >= 1) {
        info.first = int32_t(limit * page + 1);
        info.last = int32_t(limit * page + limit);
        const int64_t remainder = amount % limit;
        if (pages == page + 1 && remainder > 0)
            info.last = int32_t(limit * page + remainder);
    }
    info.canNext = page < int64_t(info.pages) - 1;
    info.canPrevious = page != 0;
    return info;
}

const char* SaleAgentOrderKey(int32_t column, bool ascending)
{
    switch (column) {
    // The space is already percent-encoded, because the order text goes into the address
    // unchanged.
    case 1: return ascending ? "item_name" : "item_name%20desc";
    case 2: return ascending ? "req_year" : "req_year%20desc";
    case 3: return ascending ? "price1" : "price1%20desc";
    default: return nullptr;
    }
}
