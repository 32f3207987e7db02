// The mall's goods: the record of one offer as the goods web service
// replies it, the reply's header, and CMallQueryManager, the client-wide
// cache of goods queries, one cell per catalogue tab pair (6 main tabs x 5
// sub tabs), each filled by worker threads. A finished query posts
// {7, INLMSG_S2C_MALL_UPDATE, 1 bit success} to the client itself; the
// window that receives it reads the cell it shows.
//
// Threads: the queries of one cell run one after the other (the cell's
// query lock is held for request, parse and notification); the goods list
// and header have their own short lock, taken by the main thread to read and
// by the worker only to swap a freshly parsed reply in, so a reader never
// waits on a request.
#pragma once

#include "MallGoods.h"
#include "kyvwin.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

// The attributes of a reply's "query" element.
struct MallQueryHeader {
    uint32_t nDate = 0;
    int32_t nPage = 0; // 0-based
    uint32_t nLimit = 0; // goods per page
    std::string strOrder;
    uint32_t nCount = 0;
    uint32_t nAmount = 0; // goods of the whole catalogue cell
};

// Pages of a cell: the amount divided by the page size, a remainder making
// one more page; a page size of 0 is one page.
uint32_t GetMallPageCount(const MallQueryHeader& header);

// The effective unit price: discount x 0.01 x the price taken unsigned,
// truncated, when discounted (29 % of 100 is 28); else the price.
int64_t GetMallGoodsPrice(const MallGoods& goods);

// Fill a header or a zeroed record from an element's attributes; a missing
// attribute reads 0 (empty text). Names and descriptions are cut at a UTF-8
// character boundary within their fields.
void ParseMallQueryHeader(const TiXmlElement* element, MallQueryHeader& header);
void ParseMallGoodsRow(const TiXmlElement* element, MallGoods& goods);

// A goods reply: its header and rows.
struct MallGoodsReply {
    MallQueryHeader header;
    std::vector<MallGoods> goods;
};

// Stateless reader of goods replies.
class CMallGoodsParser {
public:
    // 1 with the reply read (its first "query", every "row" child in
    // order); 0 for an empty body, a parse error or no "query" (the reply
    // is then untouched).
    int Parse(const std::string& body, MallGoodsReply& reply) const;
};

class CMallQueryManager;

class CMallQueryCell {
public:
    static constexpr size_t kMaxUrl = 260;

    CMallQueryCell();
    ~CMallQueryCell();
    CMallQueryCell(const CMallQueryCell&) = delete;
    CMallQueryCell& operator=(const CMallQueryCell&) = delete;

    int32_t GetMainType() const { return m_nMainType; }
    int32_t GetSubType() const { return m_nSubType; }
    int32_t GetPage() const { return m_nPage; }
    // The URL of the last query started.
    const std::string& GetUrl() const { return m_strUrl; }
    // Copies of the last parsed reply, taken under the goods lock.
    MallQueryHeader GetHeader() const;
    std::vector<MallGoods> GetGoods() const;
    // A copy of the first offer with that id; false when there is none.
    bool FindGoods(int32_t goodsId, MallGoods& out) const;
    // The offer's current amount (the buy result); false when not held.
    bool SetCurAmount(int32_t goodsId, int32_t amount);
    // The success flag of the last finished query.
    bool GetSucceeded() const { return m_bSucceeded; }
    // Queries started and not yet ended (counted on the main thread).
    size_t GetRunning();

private:
    friend class CMallQueryManager;
    struct Job;

    // Formats the URL and starts a worker; false (nothing started) for a
    // null base or a URL that does not fit.
    bool Start(const char* base, const std::atomic<bool>* cancel);
    void Run(const std::string& url, const std::atomic<bool>* cancel);
    static DWORD ThreadProc(void* job);
    void ReapFinished();
    void JoinAll();

    int32_t m_nMainType = -1;
    int32_t m_nSubType = -1;
    int32_t m_nPage = 0;
    std::string m_strUrl;
    std::vector<HANDLE> m_Threads;
    CRITICAL_SECTION* m_pQueryLock;
    CRITICAL_SECTION* m_pGoodsLock;
    std::atomic<bool> m_bSucceeded{false};
    CMallGoodsParser m_Parser;
    MallQueryHeader m_Header;
    std::vector<MallGoods> m_Goods;
};

class CMallQueryManager {
public:
    static constexpr int32_t kMainTypes = 6;
    static constexpr int32_t kSubTypes = 5;
    // The goods reply's query, after the base address.
    static constexpr const char* kQueryFormat = "%s/goodsshopquery.php?gt=%d&bt=%d&p=%d";

    // Made on first use; the module's start-up makes it and its unload
    // releases it (pending queries cancelled, every worker joined).
    static CMallQueryManager* GetInstance();
    static void ReleaseInstance();
    static bool HasInstance();

    CMallQueryManager();
    ~CMallQueryManager();
    CMallQueryManager(const CMallQueryManager&) = delete;
    CMallQueryManager& operator=(const CMallQueryManager&) = delete;

    // A null text is ignored.
    void SetBaseUrl(const char* url);
    const std::string& GetBaseUrl() const { return m_strBaseUrl; }
    // Nothing for main type >= 6 or sub type >= 5 (or below 0); otherwise
    // sets the cell's page and starts its query.
    void Query(int32_t mainType, int32_t subType, int32_t page);
    // No range check: callers pass valid indexes.
    CMallQueryCell& GetCell(int32_t mainType, int32_t subType) { return m_Cells[mainType * kSubTypes + subType]; }

private:
    std::string m_strBaseUrl;
    bool m_bInitialised = false;
    std::atomic<bool> m_bCancel{false};
    CMallQueryCell m_Cells[kMainTypes * kSubTypes];
};
