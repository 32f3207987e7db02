// The consignment web lists: the record each reply row becomes, the reading
// of a reply, the two list addresses, and the small sums the two
// consignment panels show (fee, page range, header sort keys). The panels
// fetch on a worker (CWebQueryThread) and read the body on the game thread
// into a fresh vector, which replaces the one the list rows point into only
// when the list is rebuilt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DAOPartner.h"
#include "HttpRequest.h"
#include "ItemDAO.h"
#include "TrumpSpec.h"

// One consigned item of a reply.
struct SaleAgentGoods {
    static constexpr size_t kKeySize = 252;
    static constexpr size_t kKeyChars = 250;
    static constexpr size_t kItemSize = 236;
    static constexpr size_t kInstanceASize = 132;
    static constexpr size_t kInstanceBSize = 140;

    char sale_id[kKeySize] = {};
    ITEM_INSTANCE item{};
    TrumpDetail instanceA{};
    // A partner item's partner record: the reply carries its first 140
    // bytes, the record without its location.
    PartnerRecord instanceB{};
    uint8_t hasA = 0;
    uint8_t hasB = 0;
    uint8_t item_type = 0;
    uint8_t ext_type = 0;
    uint8_t sale_state = 0;
    int64_t price1 = 0;
    int64_t price2 = 0;
    uint16_t req_year = 0;
    uint32_t creat_time = 0;
    uint32_t life_time = 0;
    uint32_t bargainor_oid = 0;

    uint32_t ItemTemplateId() const { return item.nTemplateId; }
};
static_assert(sizeof(ITEM_INSTANCE) == SaleAgentGoods::kItemSize);
static_assert(sizeof(TrumpDetail) == SaleAgentGoods::kInstanceASize);

using WebQueryHeader = QueryHeader;

// Reads a reply body. An empty body is false and changes nothing; without a
// "query" element the records stay as they were; otherwise they are
// replaced by the rows that read (a row whose item bytes are refused or
// whose item template is unknown is dropped). True when the header and the
// rows were read.
bool ReadSaleAgentReply(const std::string& body, WebQueryHeader& header, std::vector<SaleAgentGoods>& records);
// A packed byte attribute ("n,Base64"): false when it does not split into
// exactly two parts or n is above the field's size; else the bytes decoded
// with n as the limit.
bool ReadSaleAgentBytes(const char* text, void* field, size_t fieldSize);

// Addresses on the consignment base; an address longer than
// kSaleAgentMaxUrl is not built (empty).
constexpr size_t kSaleAgentMaxUrl = 1024;
std::string BuildSaleAgentOwnUrl(const char* base, uint32_t charId);
struct SaleAgentQuery {
    int32_t catalog = 0;    // it
    int32_t subCatalog = 0; // et, 0 for none
    int32_t quality = 0;    // qt, 0 for any
    int32_t minLevel = 0;   // YL
    int32_t maxLevel = 150; // YH
    int32_t page = 0;       // pg
    int32_t profession = 0; // r
    std::string order = "req_year";
};
std::string BuildSaleAgentOtherUrl(const char* base, const SaleAgentQuery& query);

// The consignment fee in wen: unit sale price x stack x hours / 240,
// rounded, at least 1.
int32_t SaleAgentFee(int32_t salePrice, uint32_t stackCount, int32_t hours);

// The range a result page shows and its paging (a limit of 0 gives 0 pages).
struct SaleAgentPageInfo {
    int32_t pages = 0;
    int32_t first = 0;
    int32_t last = 0;
    bool canNext = false;
    bool canPrevious = false;
};
SaleAgentPageInfo ComputeSaleAgentPage(const WebQueryHeader& header);

// The order text of a header column (1 name, 2 level, 3 price); null for
// another column.
const char* SaleAgentOrderKey(int32_t column, bool ascending);
