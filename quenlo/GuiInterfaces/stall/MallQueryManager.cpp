/*
 * Fetches pages of shop offers over HTTP on worker threads, parses the XML replies and keeps the
 * latest parsed one per tab pair for readers. Query records the page in a cell and Start formats
 * the address and hands a heap-allocated Job to a new thread. There ThreadProc takes the cell's
 * query lock and Run downloads, parses, swaps the result in under the goods lock and posts a
 * message to the client. Getters copy data out under that same goods lock. On shut-down the cancel
 * flag must be raised before the workers are joined, and the joins must end before the locks are
 * destroyed.
 */
#include "MallQueryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <tinyxml.h>

#include "HttpRequest.h"
#include "InlMsg.h"
#include "KyvTime.h"
#include "ShellMessages.h"
#include "XmlText.h"

namespace {

// A query's reply may take this long.
constexpr int kMallQueryTimeout = 300;

int32_t ReadInt(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    // The number is parsed in 64 bits and then cut to its low 32, so "3000000000" reads as
    // -1294967296 instead of stopping at the 32-bit maximum. Text without leading digits gives 0,
    // the same as a missing attribute.
    return text ? int32_t(std::strtoll(text, nullptr, 10)) : 0;
}

uint32_t ReadUnsigned(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? uint32_t(std::strtoull(text, nullptr, 10)) : 0;
}

// Copies at most size - 1 bytes, never splitting a UTF-8 sequence, and ends
// the field with a NUL.
void ReadText(const TiXmlElement* element, const char* name, char* field, size_t size)
{
    // Clearing the whole field first supplies the terminator, since the memcpy below copies none,
    // and leaves empty text when the attribute is missing. The size must be at least 1, or size -
    // 1 would wrap.
    std::memset(field, 0, size);
    const char* text = element->Attribute(name);
    if (!text)
        return;
    size_t length = std::strlen(text);
    if (length > size - 1) {
        // text[length] is the first byte left out. With a field of 8 and three 3-byte characters,
        // length starts at 7, which is inside the third character; it backs off to 6 and two whole
        // characters are copied.
        length = size - 1;
        // Back off continuation bytes to the start of the cut sequence.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text, length);
}

CMallQueryManager*& Instance()
{
    static CMallQueryManager* manager = nullptr;
    return manager;
}

} // namespace

uint32_t GetMallPageCount(const MallQueryHeader& header)
{
    if (header.nLimit == 0)
        return 1;
    // Adding the remainder's page separately cannot overflow as rounding up with amount + limit -
    // 1 could. 25 goods at 10 per page give 2 + 1 = 3 pages; an amount of 0 gives 0 pages, so
    // callers must not assume at least one.
    return header.nAmount / header.nLimit + (header.nAmount % header.nLimit != 0 ? 1 : 0);
}

int64_t GetMallGoodsPrice(const MallGoods& goods)
{
    if (!goods.bDiscount)
        return goods.nPrice;
    // The discount is the percentage still paid, not the part taken off: 80 on a price of 250
    // gives 200.
    return int64_t(double(goods.nDiscount) * 0.01 * double(uint32_t(goods.nPrice)));
}

void ParseMallQueryHeader(const TiXmlElement* element, MallQueryHeader& header)
{
    if (!element)
        return;
    header.nDate = ReadUnsigned(element, "date");
    header.nPage = ReadInt(element, "page");
    header.nLimit = ReadUnsigned(element, "limit");
    const char* order = element->Attribute("order");
    header.strOrder = order ? order : "";
    header.nCount = ReadUnsigned(element, "count");
    header.nAmount = ReadUnsigned(element, "amount");
}

void ParseMallGoodsRow(const TiXmlElement* element, MallGoods& goods)
{
    if (!element)
        return;
    goods.nGoodsId = ReadInt(element, "goods_id");
    goods.nTemplateId = ReadInt(element, "template_oid");
    goods.nStack = ReadInt(element, "stack");
    goods.nLifeTimeType = uint8_t(ReadInt(element, "life_time_type"));
    goods.nLifeTime = ReadInt(element, "life_time");
    goods.nPrice = ReadInt(element, "price");
    goods.nTokenCount = ReadInt(element, "price_token_num");
    goods.nCoinType = ReadInt(element, "coin_type");
    goods.bDiscount = ReadInt(element, "is_discount") != 0 ? 1 : 0;
    goods.nDiscount = ReadInt(element, "discount_price");
    goods.nLimit = ReadInt(element, "limit_max");
    goods.nGoodsType = ReadInt(element, "goods_type");
    goods.nGoodsSubType = ReadInt(element, "goods_sub_type");
    goods.nSlotNo = ReadInt(element, "slot_no");
    goods.nGoodsState = ReadInt(element, "goods_state");
    goods.nRefreshType = ReadInt(element, "refresh_type");
    goods.nRefreshTime = ReadInt(element, "refresh_time");
    goods.nSvrStartupRefresh = ReadInt(element, "is_svr_startup_refresh");
    goods.nDiscountOperateFlag = ReadInt(element, "discount_operate_flag");
    goods.nOperateFlag = ReadInt(element, "operate_flag");
    goods.nCurAmount = ReadInt(element, "cur_amount");
    goods.nLastRefreshTime = ReadInt(element, "last_refresh_time");
    goods.nPreviewItemId = ReadInt(element, "preview_item_id");
    ReadText(element, "goods_name", goods.szName, sizeof(goods.szName));
    ReadText(element, "goods_desc", goods.szDesc, sizeof(goods.szDesc));
    char name[128];
    for (int i = 0; i < MallGoods::kItems; ++i) {
        MallGoodsItem& item = goods.aItems[i];
        // Attribute numbers start at 1 while the array starts at 0, so aItems[0] is filled from
        // "item1_oid".
        std::snprintf(name, sizeof(name), "item%d_oid", i + 1);
        item.nItemId = ReadInt(element, name);
        std::snprintf(name, sizeof(name), "item%d_stack", i + 1);
        item.nStack = ReadInt(element, name);
        std::snprintf(name, sizeof(name), "item%d_life_time_type", i + 1);
        item.nLifeTimeType = uint8_t(ReadInt(element, name));
        std::snprintf(name, sizeof(name), "item%d_life_time", i + 1);
        item.nLifeTime = ReadInt(element, name);
    }
}

int CMallGoodsParser::Parse(const std::string& body, MallGoodsReply& reply) const
{
    if (body.empty())
        return 0;
    TiXmlDocument document;
    ParseXmlText(document, body, TIXML_ENCODING_UTF8);
    if (document.Error())
        return 0;
    const TiXmlElement* query = document.FirstChildElement("query");
    if (!query)
        return 0;
    // Everything is read into a local reply and moved out only at the end, which keeps the
    // caller's reply untouched on the early returns. A query element without rows still succeeds,
    // with an empty list.
    MallGoodsReply fresh;
    ParseMallQueryHeader(query, fresh.header);
    for (const TiXmlNode* node = query->FirstChild(); node; node = node->NextSibling()) {
        const TiXmlElement* row = node->ToElement();
        // ToElement gives null for comments and text between the rows, so these are skipped along
        // with elements of other names.
        if (!row || row->ValueStr() != "row")
            continue;
        MallGoods goods{};
        ParseMallGoodsRow(row, goods);
        fresh.goods.push_back(goods);
    }
    reply = std::move(fresh);
    return 1;
}

// --- CMallQueryCell -------------------------------------------------------------

// What a worker owns: its cell, its URL (taken by value) and the manager's
// cancel flag.
struct CMallQueryCell::Job {
    // Not owned: the cell has to outlive the worker, which JoinAll in its destructor ensures.
    CMallQueryCell* cell;
    std::string url;
    const std::atomic<bool>* cancel;
};

CMallQueryCell::CMallQueryCell() : m_pQueryLock(CreateLock()), m_pGoodsLock(CreateLock()) {}

CMallQueryCell::~CMallQueryCell()
{
    // Workers use both locks, so they must have ended before either is destroyed.
    JoinAll();
    DestroyLock(m_pGoodsLock);
    DestroyLock(m_pQueryLock);
}

MallQueryHeader CMallQueryCell::GetHeader() const
{
    Lock(m_pGoodsLock);
    MallQueryHeader header = m_Header;
    Unlock(m_pGoodsLock);
    return header;
}

std::vector<MallGoods> CMallQueryCell::GetGoods() const
{
    Lock(m_pGoodsLock);
    // The copy is a snapshot that a later reply cannot change. GetHeader locks separately, so a
    // reply may be swapped in between the two calls.
    std::vector<MallGoods> goods = m_Goods;
    Unlock(m_pGoodsLock);
    return goods;
}

bool CMallQueryCell::FindGoods(int32_t goodsId, MallGoods& out) const
{
    bool found = false;
    Lock(m_pGoodsLock);
    for (const MallGoods& goods : m_Goods)
        if (goods.nGoodsId == goodsId) {
            out = goods;
            found = true;
            break;
        }
    Unlock(m_pGoodsLock);
    return found;
}

// Changes only the cached record; the next parsed reply replaces it with the server's figures.
bool CMallQueryCell::SetCurAmount(int32_t goodsId, int32_t amount)
{
    bool found = false;
    Lock(m_pGoodsLock);
    for (MallGoods& goods : m_Goods)
        if (goods.nGoodsId == goodsId) {
            goods.nCurAmount = amount;
            found = true;
            break;
        }
    Unlock(m_pGoodsLock);
    return found;
}

size_t CMallQueryCell::GetRunning()
{
    // Ended threads stay in the list until reaped, so counting without this would include them.
    // The list has no lock of its own.
    ReapFinished();
    return m_Threads.size();
}

bool CMallQueryCell::Start(const char* base, const std::atomic<bool>* cancel)
{
    if (!base)
        return false;
    char url[kMaxUrl];
    const int length = std::snprintf(url, sizeof(url), CMallQueryManager::kQueryFormat, base, m_nMainType, m_nSubType,
                                     m_nPage);
    // A cut address would ask another page or host: it is not sent.
    if (length < 0 || size_t(length) >= sizeof(url))
        return false;
    m_strUrl = url;
    ReapFinished();
    // The job carries its own copy of the address because a later Start may overwrite m_strUrl
    // while this worker is still waiting or running. ThreadProc frees the job; if no thread
    // started, it is deleted here.
    auto* job = new Job{this, m_strUrl, cancel};
    HANDLE thread = StartThread(&CMallQueryCell::ThreadProc, job, nullptr);
    if (!thread) {
        delete job;
        return false;
    }
    m_Threads.push_back(thread);
    return true;
}

DWORD CMallQueryCell::ThreadProc(void* parameter)
{
    std::unique_ptr<Job> job(static_cast<Job*>(parameter));
    CMallQueryCell* cell = job->cell;
    if (cell->m_nMainType < CMallQueryManager::kMainTypes && cell->m_nSubType < CMallQueryManager::kSubTypes) {
        Lock(cell->m_pQueryLock);
        cell->Run(job->url, job->cancel);
        Unlock(cell->m_pQueryLock);
    }
    return 0;
}

void CMallQueryCell::Run(const std::string& url, const std::atomic<bool>* cancel)
{
    // A query still queued at shut-down neither asks nor posts.
    if (cancel && cancel->load())
        return;
    CHttpRequest request(url.c_str());
    request.SetCancelFlag(cancel);
    std::string body;
    const bool ok = request.GetBody(body, kMallQueryTimeout) != 0;
    m_bSucceeded = ok;
    if (ok) {
        MallGoodsReply reply;
        if (m_Parser.Parse(body, reply)) {
            // Parsing is already done, so the lock covers only the exchange. After the swap the
            // old list sits in the local reply and is freed after the unlock.
            Lock(m_pGoodsLock);
            m_Header = std::move(reply.header);
            m_Goods.swap(reply.goods);
            Unlock(m_pGoodsLock);
        }
    }
    // Cancelling may have happened during the transfer, so the flag is checked again before
    // anything is posted.
    if (cancel && cancel->load())
        return;
    CShellNotify(INLMSG_S2C_MALL_UPDATE).Bits(ok ? 1 : 0, 1).ToSelf(1);
}

void CMallQueryCell::ReapFinished()
{
    for (size_t i = 0; i < m_Threads.size();) {
        // A wait of 0 only polls. Erasing moves the next handle into position i, so i advances
        // only past threads still running; otherwise the handle after an erased one would be
        // skipped.
        if (WaitForSingleObject(m_Threads[i], 0) == WAIT_OBJECT_0) {
            CloseHandle(m_Threads[i]);
            m_Threads.erase(m_Threads.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void CMallQueryCell::JoinAll()
{
    for (HANDLE thread : m_Threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    // Emptying the list makes a second call harmless: the manager's destructor joins each cell,
    // and the cell's own destructor then calls this again.
    m_Threads.clear();
}

// --- CMallQueryManager ----------------------------------------------------------

CMallQueryManager* CMallQueryManager::GetInstance()
{
    if (!Instance())
        Instance() = new CMallQueryManager();
    return Instance();
}

void CMallQueryManager::ReleaseInstance()
{
    delete Instance();
    // Clearing the pointer lets a later GetInstance build a new manager instead of returning the
    // deleted one.
    Instance() = nullptr;
}

bool CMallQueryManager::HasInstance() { return Instance() != nullptr; }

CMallQueryManager::CMallQueryManager()
{
    for (int32_t main = 0; main < kMainTypes; ++main)
        for (int32_t sub = 0; sub < kSubTypes; ++sub) {
            // Each cell learns its own tab pair here, and Start builds the address from it.
            // GetCell maps pair 5, 4 to index 5 * 5 + 4 = 29, the last of the 30 cells.
            CMallQueryCell& cell = GetCell(main, sub);
            cell.m_nMainType = main;
            cell.m_nSubType = sub;
            cell.m_nPage = 0;
        }
    m_bInitialised = true;
}

CMallQueryManager::~CMallQueryManager()
{
    // Running transfers end early; queued ones skip their request. The
    // cells join their workers as they go.
    m_bCancel = true;
    for (CMallQueryCell& cell : m_Cells)
        cell.JoinAll();
}

void CMallQueryManager::SetBaseUrl(const char* url)
{
    if (url)
        m_strBaseUrl = url;
}

void CMallQueryManager::Query(int32_t mainType, int32_t subType, int32_t page)
{
    if (!m_bInitialised || mainType < 0 || subType < 0 || mainType >= kMainTypes || subType >= kSubTypes)
        return;
    CMallQueryCell& cell = GetCell(mainType, subType);
    // Must be set before Start, which formats the address from it. Until the reply arrives, the
    // cell's goods and header can still belong to the page fetched before.
    cell.m_nPage = page;
    cell.Start(m_strBaseUrl.c_str(), &m_bCancel);
}
