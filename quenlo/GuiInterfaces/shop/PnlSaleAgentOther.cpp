/*
 * Runs the buy tab's query cycle. Search gathers the tree selection, level boxes, quality and
 * filter into m_Query, and Query turns that into an address and starts the background worker.
 * Paging, header clicks and a sale result go back through Query with the same m_Query, changed
 * only where needed. Render polls the worker, and PollResults parses a finished body, swaps it
 * into m_Records and has the rows rebuilt. Rows carry raw pointers into m_Records, so they have to
 * be deleted before the records are replaced or cleared.
 */
#include "PnlSaleAgentOther.h"

#include <cstring>
#include <string>

#include <tinyxml.h>

#include <DataRecords.h>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgSaleAgent.h"
#include "HUDBitLabel.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDDialog.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDNumberEditBox.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDTreeWindow.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "PnlSaleAgentMine.h"
#include "SaleAgentSpec.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "XmlText.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "iltstream.h"

namespace {

constexpr const char* kOtherSource = "GuiInterfaces\\PnlSaleAgentOther";
constexpr const char* kOtherTreeFile = "hud//TreeSaleAgent.xml";
constexpr int32_t kOtherEventClick = 107;
constexpr int32_t kOtherEventTextChange = 115;
constexpr int32_t kOtherEventSelect = 117;
constexpr int32_t kOtherEventHeader = 121;
constexpr uint32_t kOtherLabelFormat = 2056;
constexpr int32_t kOtherBadRangeColour = 1107;

// The order matters: OnInitPanel stores index + 1 as each entry's data, so the first key is sent
// as quality 1 and the last as 4.
const char* const kOtherQualityKeys[] = {"IDS_DLG_SALEAGENT_QA1", "IDS_DLG_SALEAGENT_QA2", "IDS_DLG_SALEAGENT_QA3",
                                         "IDS_DLG_SALEAGENT_QA4"};

// Looks the control up by name and stores it in the member. The cast gives null both for a missing
// child and for one of another type, and either is logged. The line is a parameter so that the log
// points at the caller's binding rather than at this helper.
template <typename T>
bool OtherBind(CHUDPanel* panel, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(panel->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kOtherSource, line);
    return member != nullptr;
}

// The box's number; 'empty' when there is none (no digits).
int32_t OtherLevelOf(const CHUDNumberEditBox* edit, int32_t empty)
{
    const std::u16string& text = edit->GetText();
    if (text.empty())
        return empty;
    int64_t value = 0;
    for (char16_t c : text) {
        // One non-digit discards the whole text, so the result is 'empty' rather than the digits
        // read so far.
        if (c < u'0' || c > u'9')
            return empty;
        value = value * 10 + (c - u'0');
        // Stops long input before it can overflow; the result is still far above any level limit.
        // "12345678" stops after seven digits with 1234567, which fits the int32_t returned.
        if (value > 1000000)
            break;
    }
    return int32_t(value);
}

// Gives an empty name when the template table or the template is absent. strnlen keeps the read
// inside szName even if the name fills the array with no terminator.
std::u16string OtherItemName(uint32_t templateId)
{
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    std::u16string name;
    if (item)
        MultiByteToWide(std::string(item->szName, strnlen(item->szName, sizeof(item->szName))).c_str(), name, false);
    return name;
}

std::u16string OtherUtf8(const char* text)
{
    std::u16string out;
    if (text)
        MultiByteToWide(text, out, true);
    return out;
}

} // namespace

// The sale result callback is registered here, before OnInitPanel binds any control, so an event
// can reach Query while the labels are still null. Query checks for that.
PnlSaleAgentOther::PnlSaleAgentOther(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlSaleAgentOther, this);
    Datalayer::GetInstance()->Register(INLMSG_SALEAGENT_SALE_RESULT,
                                       NewDatalayerCallback(this, &PnlSaleAgentOther::OnEvent));
    m_pSearchTimer = new CTimer(NewTimerCallback(this, &PnlSaleAgentOther::OnSearchTimer), kSearchRestMs);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pSearchTimer);
}

PnlSaleAgentOther::~PnlSaleAgentOther()
{
    // The worker is stopped before anything else is torn down. The timer then leaves the timer
    // list before it is deleted, so the list never holds a dangling pointer.
    m_Worker.Stop();
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pSearchTimer);
    delete m_pSearchTimer;
    // Cleared only if it still points at this panel, so a newer panel that has taken over the
    // global keeps it.
    if (g_pPnlSaleAgentOther == this)
        g_pPnlSaleAgentOther = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_SALEAGENT_SALE_RESULT, this);
}

int PnlSaleAgentOther::OnInitPanel()
{
    // The chain stops at the first control that can't be bound and returns 0, so no handler is
    // attached to a null control.
    if (!OtherBind(this, m_pTreeCtlg, "DlgSaleAgent_Buy_Tree", "m_ui.m_pTreeCtlg", __LINE__) ||
        !OtherBind(this, m_pLstvItems, "DlgSaleAgent_Buy_Lstv", "m_ui.m_pLstvItems", __LINE__) ||
        !OtherBind(this, m_pEdtMinLevel, "DlgSaleAgent_Buy_NumberEditBox_Low", "m_ui.m_pEdtMinLevel", __LINE__) ||
        !OtherBind(this, m_pEdtMaxLevel, "DlgSaleAgent_Buy_NumberEditBox_High", "m_ui.m_pEdtMaxLevel", __LINE__) ||
        !OtherBind(this, m_pCbxSelfUse, "DlgSaleAgent_Buy_CheckBox_Usable", "m_ui.m_pCbxSelfUse", __LINE__) ||
        !OtherBind(this, m_pBtnSearch, "DlgSaleAgent_Buy_Button_Search", "m_ui.m_pBtnSearch", __LINE__) ||
        !OtherBind(this, m_pBtnPageUp, "DlgSaleAgent_Buy_Button_PageUp", "m_ui.m_pBtnPageUp", __LINE__) ||
        !OtherBind(this, m_pBtnPageDown, "DlgSaleAgent_Buy_Button_PageDown", "m_ui.m_pBtnPageDown", __LINE__) ||
        !OtherBind(this, m_pLblPageRange, "DlgSaleAgent_Buy_Label_Page_Position", "m_ui.m_pLblPageRange", __LINE__) ||
        !OtherBind(this, m_pLblPage, "DlgSaleAgent_Buy_Label_Page_Value", "m_ui.m_pLblPage", __LINE__) ||
        !OtherBind(this, m_pBtnBuy, "DlgSaleAgent_Buy_Button_Buy", "m_ui.m_pBtnBuy", __LINE__) ||
        !OtherBind(this, m_pLblSearching, "DlgSaleAgent_Buy_lblSearching", "m_ui.m_pLblSearching", __LINE__) ||
        !OtherBind(this, m_pLblNoResult, "DlgSaleAgent_Buy_LblNoResult", "m_ui.m_pLblNoResult", __LINE__) ||
        !OtherBind(this, m_pCbxItemQuality, "DlgSaleAgent_Buy_CbxItemQuality", "m_ui.m_pCbxItemQuality", __LINE__))
        return 0;

    m_pLblSearching->Show(false);
    m_pLblNoResult->Show(false);
    // The normal colour is kept so that CheckLevels and Reset can undo the bad-range colour. The
    // low box's style serves for both boxes.
    m_pLevelColour = m_pEdtMinLevel->GetColorStyle();
    // Data starts at 1 because Search sends 0 when no quality is selected.
    for (uint32_t i = 0; i < 4; ++i)
        if (CHUDListItem* entry = m_pCbxItemQuality->InsertItem(GetHUDString(kOtherQualityKeys[i]), int32_t(i)))
            entry->SetData(i + 1);
    // The result is not checked: without a readable tree file the panel still initialises, with no
    // catalogs from it to select.
    LoadCatalogTree(kOtherTreeFile);

    m_pTreeCtlg->AddEventHandler(this, kOtherEventSelect, [this](CHUDMessage*) {
        m_pSelected = m_pTreeCtlg->GetTreeWindow()->GetSelectedItem();
    });
    m_pLstvItems->AddEventHandler(this, kOtherEventHeader, [this](CHUDMessage* message) {
        // The notification carries the header button's id; taking off kHeaderButtonId leaves the
        // column number.
        const auto* notify = static_cast<CHUDNotifyMessage*>(message);
        OnHeaderColumn(int32_t(notify->GetWord(0)) - CHUDListView::kHeaderButtonId);
    });
    m_pLstvItems->AddEventHandler(this, kOtherEventSelect, [this](CHUDMessage*) { m_pBtnBuy->Enable(true); });
    m_pEdtMinLevel->AddEventHandler(this, kOtherEventTextChange, [this](CHUDMessage*) { CheckLevels(); });
    m_pEdtMaxLevel->AddEventHandler(this, kOtherEventTextChange, [this](CHUDMessage*) { CheckLevels(); });
    m_pBtnSearch->AddEventHandler(this, kOtherEventClick, [this](CHUDMessage*) { Search(); });
    // The control named PageUp moves to the next page and PageDown to the previous one.
    // UpdatePageInfo enables them by the same pairing.
    m_pBtnPageUp->AddEventHandler(this, kOtherEventClick, [this](CHUDMessage*) { PageNext(); });
    m_pBtnPageDown->AddEventHandler(this, kOtherEventClick, [this](CHUDMessage*) { PagePrevious(); });
    m_pBtnBuy->AddEventHandler(this, kOtherEventClick, [this](CHUDMessage*) { Buy(); });
    return 1;
}

// Builds a two-level tree, Catalog elements on top and their Item elements below, each node
// holding its id as data. A missing id becomes 0. A node that can't be inserted is skipped, and
// for a catalog that drops its items too.
bool PnlSaleAgentOther::LoadCatalogTree(const char* fileName)
{
    ILTStream* stream = nullptr;
    if (!g_pLTClient || g_pLTClient->OpenFile(fileName, &stream) != LT_OK || !stream) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("Error, Find Not Failed %s", fileName);
        return false;
    }
    uint32_t length = 0;
    stream->GetLen(&length);
    std::string text(length, '\0');
    if (length)
        stream->Read(text.data(), length);
    stream->Release();

    TiXmlDocument document;
    ParseXmlText(document, text, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.Error() ? nullptr : document.FirstChildElement("SaleAgent");
    if (!root)
        return false;
    int32_t index = 0;
    for (const TiXmlElement* catalog = root->FirstChildElement("Catalog"); catalog;
         catalog = catalog->NextSiblingElement("Catalog")) {
        CHUDTreeItem* top = m_pTreeCtlg->InsertItem(OtherUtf8(catalog->Attribute("name")), index++);
        if (!top)
            continue;
        const char* id = catalog->Attribute("id");
        top->SetData(id ? uint32_t(std::strtoll(id, nullptr, 10)) : 0);
        int32_t childIndex = 0;
        for (const TiXmlElement* item = catalog->FirstChildElement("Item"); item;
             item = item->NextSiblingElement("Item")) {
            CHUDTreeItem* child = m_pTreeCtlg->InsertChildItem(top, OtherUtf8(item->Attribute("name")), childIndex++);
            if (!child)
                continue;
            const char* childId = item->Attribute("id");
            child->SetData(childId ? uint32_t(std::strtoll(childId, nullptr, 10)) : 0);
            // Marks a child node. Search reads this word to tell a subcatalog from a top-level
            // catalog, whose word it expects to be 0.
            child->SetUserWord(1);
        }
    }
    m_pTreeCtlg->CollapseAll();
    return true;
}

// Returns the tab to its unsearched state, with the range label showing zeros. It does nothing
// until the list has been bound. m_Query is left alone; Search refills its filters from the
// controls.
void PnlSaleAgentOther::Reset()
{
    if (!m_pLstvItems)
        return;
    // The rows go before the records they point into.
    m_pLstvItems->DeleteAllItems(true);
    m_Records.clear();
    m_bRestore = false;
    m_pSelected = nullptr;
    for (CHUDNumberEditBox* edit : {m_pEdtMinLevel, m_pEdtMaxLevel}) {
        edit->SetText(std::u16string());
        edit->SetColorStyle(m_pLevelColour);
    }
    m_pBtnPageUp->Enable(false);
    m_pBtnPageDown->Enable(false);
    m_pBtnBuy->Enable(false);
    m_pCbxSelfUse->SetCheck(0);
    m_pTreeCtlg->CollapseAll();
    m_pLblSearching->Show(false);
    m_pLblNoResult->Show(false);
    std::u16string range;
    FormatW(range, GetHUDString("IDS_DLG_SALEAGENT_BUY_COUNT").c_str(), 0, 0, 0);
    m_pLblPageRange->SetCaption(range);
}

// An empty box means no limit: 0 for the low level, kMaxLevel for the high one. With writeBack,
// values above kMaxLevel are cut and the box text is replaced, so 200 becomes 150 in both the
// result and the box. Without it the boxes are left untouched.
void PnlSaleAgentOther::ReadLevels(int32_t& low, int32_t& high, bool writeBack)
{
    low = OtherLevelOf(m_pEdtMinLevel, 0);
    high = OtherLevelOf(m_pEdtMaxLevel, kMaxLevel);
    if (!writeBack)
        return;
    if (low > kMaxLevel) {
        low = kMaxLevel;
        m_pEdtMinLevel->SetText(u"150");
    }
    if (high > kMaxLevel) {
        high = kMaxLevel;
        m_pEdtMaxLevel->SetText(u"150");
    }
}

// Runs on each text change of either box. The 150 written back is not above kMaxLevel, so a
// further change event from that write would not write again. Equal levels count as a valid range;
// only high below low colours both boxes.
void PnlSaleAgentOther::CheckLevels()
{
    int32_t low = 0;
    int32_t high = 0;
    ReadLevels(low, high, true);
    const HUDColorStyle* colour = m_pLevelColour;
    if (high < low && GetHUDRes())
        colour = GetHUDRes()->GetColorStyle(kOtherBadRangeColour);
    m_pEdtMinLevel->SetColorStyle(colour);
    m_pEdtMaxLevel->SetColorStyle(colour);
}

void PnlSaleAgentOther::Search()
{
    // The old rows go before the checks, so a refused search also leaves the list empty.
    m_pLstvItems->DeleteAllItems(true);
    if (!m_pSelected) {
        CSystemMessage::GetInstance()->ShowStringTableText("IDS_DLG_SALEAGENT_PLEASE_SELECT_CTLG");
        return;
    }
    int32_t low = 0;
    int32_t high = 0;
    ReadLevels(low, high, false);
    if (high < low) {
        ShowMessageBoxOK(this, nullptr, GetEmptyHUDText(), GetHUDString("IDS_DLG_SALEAGENT_LEVELERROR"), nullptr);
        return;
    }
    m_Query.maxLevel = high;
    m_Query.minLevel = low;
    // A child node needs its parent's id as well. Item 3 under catalog 2 gives catalog 2,
    // subCatalog 3; selecting catalog 2 itself gives catalog 2, subCatalog 0.
    auto* parent = dynamic_cast<CHUDTreeItem*>(m_pSelected->GetParent());
    if (m_pSelected->GetUserWord() != 0 && parent) {
        m_Query.catalog = int32_t(parent->GetData());
        m_Query.subCatalog = int32_t(m_pSelected->GetData());
    } else {
        m_Query.catalog = int32_t(m_pSelected->GetData());
        m_Query.subCatalog = 0;
    }
    CHUDListItem* quality = m_pCbxItemQuality->GetSelectedItem();
    m_Query.quality = quality ? int32_t(quality->GetData()) : 0;
    m_Query.page = 0;
    // Remembered from the moment of the search, so paging and sorting keep using this filter even
    // if the box is toggled afterwards.
    m_bUsable = m_pCbxSelfUse->GetCheck() != 0;
    m_pLblSearching->Show(true);
    m_pBtnBuy->Enable(false);
    Query();
    if (m_pSearchTimer)
        m_pSearchTimer->Start(true);
    // The button rests for kSearchRestMs, 3 seconds, until OnSearchTimer enables it again. This
    // limits how often the button can start a search.
    m_pBtnSearch->Enable(false);
}

void PnlSaleAgentOther::OnSearchTimer(CTimer*)
{
    if (m_pBtnSearch)
        m_pBtnSearch->Enable(true);
}

// Sends m_Query as it stands, and is the one place where the worker is started. Callers set the
// page, order or filters first.
void PnlSaleAgentOther::Query()
{
    if (!m_pLblPage)
        return;
    std::u16string page;
    // Pages count from 0 in the query and from 1 on the label, so page 0 shows as "1".
    FormatW(page, u"%d", m_Query.page + 1);
    m_pLblPage->SetCaption(page);
    m_Query.profession = 0;
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // With the usable filter on, the player's profession is added and the player's level replaces
    // the upper level from the box.
    if (m_bUsable && data) {
        m_Query.profession = int32_t(GetCharProfession(*data));
        m_Query.maxLevel = int32_t(GetCharLevel(*data));
    }
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : "";
    m_strAddress = BuildSaleAgentOtherUrl(base, m_Query);
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", m_strAddress.c_str());
    // One fetch at a time. m_bFetchPending stays set after the worker has finished until
    // PollResults takes the body, so a new start can't displace a result nobody has read.
    if (m_Worker.IsRunning() || m_bFetchPending || m_strAddress.empty())
        return;
    m_bFetchPending = m_Worker.Start(m_strAddress, -1);
}

void PnlSaleAgentOther::PageNext()
{
    ++m_Query.page;
    Query();
}

void PnlSaleAgentOther::PagePrevious()
{
    --m_Query.page;
    Query();
}

// Clicking the active ascending column turns it descending; any other click sorts ascending and
// clears the other flags. Column 2 starts flagged, so its first click gives descending, while a
// first click on column 3 gives ascending. The page number is kept.
void PnlSaleAgentOther::OnHeaderColumn(int32_t column)
{
    // A null key means the column can't be sorted; returning here also keeps such a column from
    // indexing m_SortFlags.
    const char* ascending = SaleAgentOrderKey(column, true);
    if (!ascending)
        return;
    const int32_t flag = m_SortFlags[column] ? 0 : 1;
    for (int32_t& each : m_SortFlags)
        each = 0;
    m_SortFlags[column] = flag;
    m_Query.order = SaleAgentOrderKey(column, flag == 1);
    Query();
}

// Sends the selected row's sale id to the server and notes the row and scroll position. The list
// itself is not changed here: a sale result makes OnEvent query again, and PollResults puts the
// position back.
void PnlSaleAgentOther::Buy()
{
    CHUDLVItem* row = m_pLstvItems->GetSelectedRow();
    if (!row)
        return;
    m_nSavedRow = -1;
    for (int32_t i = 0; i < m_pLstvItems->GetRowCount(); ++i)
        if (m_pLstvItems->GetItemAt(i, 0) == row)
            m_nSavedRow = i;
    if (const auto* goods = reinterpret_cast<const SaleAgentGoods*>(row->GetUserValue()))
        CShellRequest(INLMSG_SALEAGENT_BUY).Text(goods->sale_id).ToServer(0);
    m_bRestore = true;
    int32_t position = 0;
    int32_t maximum = 0;
    m_nSavedScroll = m_pLstvItems->GetVScrollInfo(position, maximum) ? position : 0;
}

int PnlSaleAgentOther::Render(CHUDRenderMessage* message)
{
    // The base render finishes first, so rows are not replaced in the middle of it.
    const int result = CHUDPanel::Render(message);
    PollResults();
    return result;
}

void PnlSaleAgentOther::PollResults()
{
    if (!m_bFetchPending || m_Worker.Poll() == CWebQueryThread::kRunning)
        return;
    m_bFetchPending = false;
    const std::string body = m_Worker.TakeResult();
    // The reply is read into copies because the rows on screen still point into m_Records.
    std::vector<SaleAgentGoods> fresh = m_Records;
    WebQueryHeader header = m_Header;
    ReadSaleAgentReply(body, header, fresh);
    // Has to come before the swap: afterwards the old records belong to the local vector and are
    // freed on return, which would leave the rows' pointers dangling.
    m_pLstvItems->DeleteAllItems(true);
    m_Records.swap(fresh);
    m_Header = header;

    m_pLblSearching->Show(false);
    UpdatePageInfo();
    RebuildList();
    if (m_bRestore) {
        m_pLstvItems->SetScrollPos(HUD_POSITION(0, m_nSavedScroll));
        // The reloaded list may be shorter than before, so the saved row is selected only if it
        // still exists.
        if (CHUDLVItem* row = m_pLstvItems->GetItemAt(m_nSavedRow, 0))
            m_pLstvItems->SetSelectedRow(row);
        m_bRestore = false;
    }
}

void PnlSaleAgentOther::UpdatePageInfo()
{
    const SaleAgentPageInfo info = ComputeSaleAgentPage(m_Header);
    std::u16string range;
    FormatW(range, GetHUDString("IDS_DLG_SALEAGENT_BUY_COUNT").c_str(), info.first, info.last, m_Header.amount);
    m_pLblPageRange->SetCaption(range);
    m_pBtnPageUp->Enable(info.canNext);
    m_pBtnPageDown->Enable(info.canPrevious);
}

// Makes one row per record whose item template is known. m_Records must not be resized while these
// rows exist, since column 0 stores the address of its record for Buy.
void PnlSaleAgentOther::RebuildList()
{
    m_pLstvItems->DeleteAllItems(true);
    int32_t rowId = 0;
    for (const SaleAgentGoods& goods : m_Records) {
        const uint32_t templateId = goods.ItemTemplateId();
        if (!g_pDataTemplate || !g_pDataTemplate->GetItemTemplate(templateId))
            continue;
        m_pLstvItems->InsertItem(rowId, 0, MakeSaleAgentSlot(m_pLstvItems, goods), reinterpret_cast<uintptr_t>(&goods),
                                 0);
        m_pLstvItems->InsertItem(rowId, 1,
                                 m_pLstvItems->CreateCellLabel(1, OtherItemName(templateId), kOtherLabelFormat), 0, 0);
        std::u16string level;
        FormatW(level, u"%d", int32_t(goods.req_year));
        m_pLstvItems->InsertItem(rowId, 2, m_pLstvItems->CreateCellLabel(2, level, kOtherLabelFormat), 0, 0);
        m_pLstvItems->InsertItem(rowId, 3, MakeSalePriceLabel(m_pLstvItems, 3, goods.price1), 0, 0);
        // Advances only for rows actually made, so row and record numbers can differ: if the
        // second of three records is skipped, the third becomes row 1. That is why Buy goes by the
        // stored pointer and not by the row number.
        ++rowId;
    }
    m_pLblNoResult->Show(m_Records.empty());
}

uint32_t PnlSaleAgentOther::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    if (eventId == INLMSG_SALEAGENT_SALE_RESULT) {
        SaleAgentResult result;
        ReadSaleAgentResult(reader, result);
        // Only results of kind 1 with code 0 or 1 reload the list, with the current page and
        // filters; others are ignored.
        if (result.kind == 1 && (result.result == 0 || result.result == 1))
            Query();
    }
    return 1;
}
