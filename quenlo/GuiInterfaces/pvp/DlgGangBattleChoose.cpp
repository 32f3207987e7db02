/*
 * Lists guilds fetched over HTTP and hands the chosen one to the guild battle dialog.
 * ThreadFun_GetGuildInfo starts a worker thread; RunWorker downloads and parses the reply and
 * leaves the records in Shared under its lock. Render picks them up while the dialog is visible,
 * so the controls are not touched by the workers. OnUpdate clears away finished threads, and the
 * destructor cancels and waits for the rest, since they still use the shared results.
 */
#include "DlgGangBattleChoose.h"

#include <cstdio>

#include <tinyxml.h>

#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuildBattle.h"
#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HttpRequest.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "ListSortOrders.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"
#include "XmlText.h"

namespace {

constexpr int32_t kChooseEventClick = 107;
constexpr int32_t kChooseEventRowPressed = 119;
constexpr int32_t kChooseKeyEscape = 27;
constexpr uint32_t kChooseCellFormat = 0x908;
constexpr const char* kChooseQueryPath = "/guilddataquery.php?c=%d&p=0&s=4&o=0&m=1";

std::u16string ChooseNumber(int32_t value)
{
    std::u16string text;
    FormatW(text, u"%d", value);
    return text;
}

} // namespace

// The results the workers hand over, under the lock.
struct DlgGangBattleChoose::Shared {
    // Guards both members below; workers write them and FillFromResults reads them.
    CRITICAL_SECTION* pLock = CreateLock();
    std::vector<GuildChoiceRecord> Records;
    // Set by a worker and cleared once the list is rebuilt. It tells a new result with no guilds
    // from no result at all.
    uint8_t bReady = 0;
    ~Shared() { DestroyLock(pLock); }
};

// One request's data, held through unique_ptr because the thread keeps a raw pointer to it:
// m_Workers may grow or shift without moving the object. The address is a copy, as the next
// request overwrites m_strUrl, and bCancel is atomic because two threads use it.
struct DlgGangBattleChoose::Worker {
    Shared* pShared = nullptr;
    std::string strUrl;
    std::atomic<bool> bCancel{false};
    HANDLE hThread = nullptr;
};

// A reply that fails to parse or has no "query" root gives an empty list, the same as a reply
// without rows.
std::vector<GuildChoiceRecord> ParseGuildChoiceReply(const std::string& body)
{
    std::vector<GuildChoiceRecord> records;
    TiXmlDocument document;
    ParseXmlText(document, body, TIXML_ENCODING_UTF8);
    if (document.Error())
        return records;
    const TiXmlElement* query = document.FirstChildElement("query");
    if (!query)
        return records;
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        GuildChoiceRecord record;
        if (row->QueryIntAttribute("guild_id", &record.nGuildId) != TIXML_SUCCESS)
            continue;
        // The rank counts the rows kept, not the rows read: if the second of three has no usable
        // guild_id, the other two rank 1 and 2.
        record.nRank = int32_t(records.size()) + 1;
        // A row without a level shows 0.
        if (row->QueryIntAttribute("level", &record.nLevel) != TIXML_SUCCESS)
            record.nLevel = 0;
        if (const char* name = row->Attribute("name"))
            record.strName = name;
        records.push_back(std::move(record));
    }
    return records;
}

DlgGangBattleChoose::DlgGangBattleChoose() : CHUDDialog(nullptr, -1, HUD_RECT()), m_pShared(new Shared())
{
    ClaimWindowGlobal(g_pDlgGangBattleChoose, this);
    Datalayer::GetInstance()->Register(INLMSG_D2C_GUILDBATTLE_NOTIFY_GUILDLIST,
                                       NewDatalayerCallback(this, &DlgGangBattleChoose::OnGuildList));
}

DlgGangBattleChoose::~DlgGangBattleChoose()
{
    if (g_pDlgGangBattleChoose == this)
        g_pDlgGangBattleChoose = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_D2C_GUILDBATTLE_NOTIFY_GUILDLIST, this);
    // The workers touch the shared results: every one ends before they go.
    for (const std::unique_ptr<Worker>& worker : m_Workers)
        worker->bCancel = true;
    // All the cancel flags are raised before the first wait, so the threads wind down side by
    // side. The Worker objects are freed only after their threads have ended.
    for (const std::unique_ptr<Worker>& worker : m_Workers) {
        WaitForSingleObject(worker->hThread, INFINITE);
        CloseHandle(worker->hThread);
    }
    m_Workers.clear();
}

int DlgGangBattleChoose::OnInitDialog()
{
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgGangBattle_Choose_BtnClose"));
    m_pBtn = dynamic_cast<CHUDButton*>(FindChildByName("DlgGangBattle_Choose_Btn"));
    m_pLst = dynamic_cast<CHUDListView*>(FindChildByName("DlgGangBattle_Choose_Lst"));
    // A missing control fails the dialog without a log line.
    if (!m_pBtnClose || !m_pBtn || !m_pLst)
        return 0;
    m_pBtnClose->AddEventHandler(this, kChooseEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtn->AddEventHandler(this, kChooseEventClick, [this](CHUDMessage*) { TakeSelection(); });
    m_pLst->AddEventHandler(this, kChooseEventRowPressed, [this](CHUDMessage* message) {
        auto* notice = dynamic_cast<CHUDNotifyMessage*>(message);
        // Only a press that carries a row enables the confirm button.
        if (notice && notice->GetObject<CHUDItem>(0))
            m_pBtn->Enable(true);
    });
    SetListOrders(m_pLst, GangBattleChooseOrders);
    Show(false);
    return 1;
}

// Each showing starts with the button off, even if a row was pressed last time; the row handler in
// OnInitDialog turns it on again.
void DlgGangBattleChoose::OnShow()
{
    // No show sound or event: the choice waits for a row.
    if (m_pBtn)
        m_pBtn->Enable(false);
}

void DlgGangBattleChoose::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kChooseKeyEscape) {
        // Marks Escape as handled by this dialog; the early return keeps it from the base class as
        // well.
        message->m_pHandler = this;
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgGangBattleChoose::OnUpdate()
{
    CHUDDialog::OnUpdate();
    ReapWorkers();
}

// The list is filled after drawing, so new rows appear with the next frame. While the dialog is
// hidden a result simply waits with its flag set.
int DlgGangBattleChoose::Render(CHUDRenderMessage* message)
{
    const int result = CHUDDialog::Render(message);
    if (IsVisible())
        FillFromResults();
    return result;
}

// Runs on the worker's own thread and touches only its Worker and the shared results. Download and
// parsing happen outside the lock, so the drawing side is held up only for the short handover.
DWORD DlgGangBattleChoose::RunWorker(void* parameter)
{
    auto* worker = static_cast<Worker*>(parameter);
    std::string body;
    CHttpRequest request;
    request.SetUrl(worker->strUrl.c_str());
    request.SetCancelFlag(&worker->bCancel);
    // A failed request leaves the body empty, which empties the list.
    request.GetBody(body, -1);
    std::vector<GuildChoiceRecord> records = ParseGuildChoiceReply(body);
    Shared* shared = worker->pShared;
    Lock(shared->pLock);
    shared->Records = std::move(records);
    shared->bReady = 1;
    Unlock(shared->pLock);
    return 0;
}

bool DlgGangBattleChoose::ThreadFun_GetGuildInfo(int32_t c)
{
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    char path[128];
    // Even the longest number, eleven characters with its sign, makes a path of 49 characters,
    // well within the buffer.
    std::snprintf(path, sizeof(path), kChooseQueryPath, c);
    // The whole address, however long the announced base is.
    m_strUrl = std::string(base ? base : "") + path;
    auto worker = std::make_unique<Worker>();
    worker->pShared = m_pShared.get();
    worker->strUrl = m_strUrl;
    DWORD threadId = 0;
    worker->hThread = StartThread(&DlgGangBattleChoose::RunWorker, worker.get(), &threadId);
    // On failure no thread holds the pointer, so the unique_ptr frees the worker on return.
    if (!worker->hThread)
        return false;
    m_Workers.push_back(std::move(worker));
    return true;
}

void DlgGangBattleChoose::ReapWorkers()
{
    for (size_t i = 0; i < m_Workers.size();) {
        // A timeout of 0 only asks whether the thread has ended, so the update never waits for a
        // download.
        if (WaitForSingleObject(m_Workers[i]->hThread, 0) == WAIT_OBJECT_0) {
            CloseHandle(m_Workers[i]->hThread);
            // The next worker slides into this index, so i advances only when nothing was erased.
            m_Workers.erase(m_Workers.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

// Column 0 supplies both the guild's name and the id attached to it in FillFromResults. The dialog
// closes even when no row is selected.
void DlgGangBattleChoose::TakeSelection()
{
    CHUDLVItem* row = m_pLst ? m_pLst->GetSelectedRow() : nullptr;
    if (row && g_pDlgGuildBattle) {
        CHUDLVItem* name = GetRowCell(row, 0);
        g_pDlgGuildBattle->SetEnemyGang(GetCellCaption(name), GetCellControlValue(name));
    }
    Show(false);
}

void DlgGangBattleChoose::FillFromResults()
{
    if (!m_pLst)
        return;
    Lock(m_pShared->pLock);
    if (m_pShared->bReady) {
        // Old rows go as soon as a result is ready, even one without records.
        m_pLst->DeleteAllItems(true);
        int32_t rowId = 0;
        for (const GuildChoiceRecord& record : m_pShared->Records) {
            std::u16string name;
            KyvUtf8ToWide(record.strName.data(), record.strName.size(), name);
            CHUDLabel* cell = m_pLst->CreateCellLabel(0, name, kChooseCellFormat);
            // The guild id travels with the name cell, since no column shows it.
            cell->SetWindowData(uint32_t(record.nGuildId));
            m_pLst->InsertItem(rowId, 0, cell, 0, uint32_t(record.nGuildId));
            m_pLst->InsertItem(rowId, 1, m_pLst->CreateCellLabel(1, ChooseNumber(record.nLevel), kChooseCellFormat),
                               0, uint32_t(record.nLevel));
            m_pLst->InsertItem(rowId, 2, m_pLst->CreateCellLabel(2, ChooseNumber(record.nRank), kChooseCellFormat),
                               uintptr_t(record.nRank), uint32_t(record.nRank));
            ++rowId;
        }
        // Cleared under the same lock as the read, so a result that arrives next sets it afresh
        // and is not lost.
        m_pShared->bReady = 0;
    }
    Unlock(m_pShared->pLock);
}

// Takes nothing from the message; the rows come from the HTTP reply alone.
uint32_t DlgGangBattleChoose::OnGuildList(uint32_t, IMessageReader*)
{
    return 1;
}
