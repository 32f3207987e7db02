/*
 * Runs the mall window: the catalog tab and sub tab choose a cell of CMallQueryManager, QueryPage
 * requests one page of it, and the update event later lets OnPageFilled copy the rows into the
 * grid. The controls of a grid entry carry the goods id as window data, and a click looks the
 * offer up again by that id in the current cell. The selected offer has its own record and detail
 * area, apart from the grid. Buying is handed to the buy dialog, and the result event brings the
 * new amounts back. The window also registers the service through which other code reaches the
 * mall.
 */
#include "MallGuiProxy.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgMallView.h"
#include "DlgNpcShop.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPageNavigator.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "MallBuyGui.h"
#include "MallWindowService.h"
#include "PanelShortcutFunc.h"
#include "PlayerStatus.h"
#include "PnlMallHot.h"
#include "QuestTextBuilder.h"
#include "RichTextMarkup.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kMallSource = "GuiInterfaces\\MallGuiProxy";
constexpr int32_t kMallEventPress = 7;
constexpr int32_t kMallEventClick = 107;
constexpr int32_t kMallEventRadio = 109;
constexpr int32_t kMallEventScroll = 122;
constexpr int32_t kMallEventPage = 126;
constexpr int32_t kMallScoreIconStyle = 1000442;
constexpr int32_t kMallTextStyle = 1104;
constexpr int32_t kMallIconType = 2;
// Used only when the newly made scroll bar reports no width of its own.
constexpr int32_t kMallScrollBarWidth = 12;

// The constructor registers and the destructor unregisters from this one list, so the two cannot
// drift apart. An event added here also needs a case in OnEvent.
const uint32_t kMallEvents[] = {INLMSG_S2C_PLAYER_LOGOUT,    INLMSG_S2C_PLAYER_LOGIN,     INLMSG_S2C_NOTIFY_URL,
                                INLMSG_S2C_MALL_UPDATE,      INLMSG_S2C_GOODS_BUY_RESULT, INLMSG_CURRENCY_NOTIFY,
                                MallGuiProxy::kScoreChangedEvent};

// A control of the wrong class counts as missing, because the cast yields null. The caller passes
// its own line so that the log points at the binding and not at this helper.
template <typename T>
bool MallBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kMallSource, line);
    return member != nullptr;
}

template <typename T>
bool MallBindId(CHUDDialog* dialog, T*& member, int32_t id, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByID(id));
    if (!member)
        LogLoadControlFailed(memberName, kMallSource, line);
    return member != nullptr;
}

// Record fields have a fixed size and may lack a terminating zero, so the length is bounded by the
// field.
std::string MallFieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

void ToggleMallWindow(CHUDWindow* window)
{
    if (window)
        window->Show(!window->IsVisible());
}

class CMallWindowService final : public IMallWindowService {
public:
    CHUDWindow* GetMallWindow() override { return g_pMallGuiProxy; }
    bool PreviewItem(int32_t itemTemplateId) override
    {
        // False tells the caller that no preview window exists; true means only that the preview
        // was requested.
        if (!g_pDlgMallView)
            return false;
        g_pDlgMallView->ShowPreview(uint32_t(itemTemplateId));
        return true;
    }
    // What is created and released here is the query manager, not the window; the window comes and
    // goes through g_pMallGuiProxy.
    void CreateGuiProxy() override { CMallQueryManager::GetInstance(); }
    void DestroyGuiProxy() override { CMallQueryManager::ReleaseInstance(); }
};

// The object has static lifetime, so the registered pointer stays valid until UnbindMallWindows
// clears it.
CMallWindowService g_MallWindowService;

} // namespace

void BindMallWindows()
{
    SetMallWindowService(&g_MallWindowService);
}

void UnbindMallWindows()
{
    // A service that someone else has registered since is left in place.
    if (GetMallWindowService() == &g_MallWindowService)
        SetMallWindowService(nullptr);
}

MallGuiProxy::MallGuiProxy() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pMallGuiProxy, this);
    // Events are registered before the controls are bound, so a handler may run while the control
    // pointers are still null.
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kMallEvents)
        events->Register(eventId, NewDatalayerCallback(this, &MallGuiProxy::OnEvent));
}

MallGuiProxy::~MallGuiProxy()
{
    if (g_pMallGuiProxy == this)
        g_pMallGuiProxy = nullptr;
    // The callbacks hold this window, so they must be gone before it is. If the event hub no
    // longer exists there is nothing to remove.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kMallEvents)
            events->Unregister(eventId, this);
    // The slots give up their objects while the goods records of this window still exist; members
    // are destroyed only after this body.
    for (MallGoodsCell& cell : m_Entries)
        if (cell.pSlot)
            cell.pSlot->SetObject(nullptr);
    if (m_Selected.pSlot)
        m_Selected.pSlot->SetObject(nullptr);
}

int MallGuiProxy::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // A panel whose layout fails is removed again, and fails the window.
    m_pPnlHotItem = LoadPanelUi<PnlMallHot>("DlgMall_Hot.xml", this);
    if (!m_pPnlHotItem) {
        LogLoadControlFailed("m_pPnlHotItem", kMallSource, __LINE__);
        return 0;
    }
    return 1;
}

bool MallGuiProxy::BindControls()
{
    // Binding stops at the first control that fails, so the log names that one and later pointers
    // stay null.
    if (!MallBind(this, m_pNgr, "DlgMall_Ngr", "m_pNgr", __LINE__) ||
        !MallBind(this, m_pLblPage, "DlgMall_LblPage", "m_pLblPage", __LINE__) ||
        !MallBind(this, m_pLblOriginallyPrice, "DlgMall_LblOriginallyPrice", "m_pLblOriginallyPrice", __LINE__) ||
        !MallBind(this, m_pLblNoncePrice, "DlgMall_LblNoncePrice", "m_pLblNoncePrice", __LINE__) ||
        !MallBind(this, m_pRblGoodsInfo, "DlgMall_RblGoodsInfo", "m_pRblGoodsInfo", __LINE__) ||
        !MallBind(this, m_pBtnOfficialNet, "DlgMall_BtnOfficialNet", "m_pBtnOfficialNet", __LINE__) ||
        !MallBind(this, m_pBtnCurrency, "DlgMall_BtnCurrency", "m_pBtnCurrency", __LINE__) ||
        !MallBind(this, m_pLblGold, "DlgMall_LblGold", "m_pLblGold", __LINE__) ||
        !MallBind(this, m_pLblGoldTicket, "DlgMall_LblGoldTicket", "m_pLblGoldTicket", __LINE__) ||
        !MallBind(this, m_pLblSilver, "DlgMall_LblSilver", "m_pLblSilver", __LINE__) ||
        !MallBind(this, m_pLblSilverTicket, "DlgMall_LblSilverTicket", "m_pLblSilverTicket", __LINE__) ||
        !MallBind(this, m_pBtnPageUp, "DlgMall_BtnPageUp", "m_pBtnPageUp", __LINE__) ||
        !MallBind(this, m_pBtnPageDown, "DlgMall_BtnPageDown", "m_pBtnPageDown", __LINE__) ||
        !MallBind(this, m_pBtn2GoldTrade, "DlgMall_Btn2GoldTrade", "m_pBtn2GoldTrade", __LINE__) ||
        !MallBind(this, m_pBtnCharge, "DlgMall_BtnCharge", "m_pBtnCharge", __LINE__))
        return false;
    char member[32];
    for (int32_t i = 0; i < kMainTypes; ++i) {
        std::snprintf(member, sizeof(member), "m_pRadMainType[%d]", int(i));
        // Tabs are found by consecutive ids: tab i has the id kFirstCatalogTabId + i, and its
        // index is the main type used for queries. The layout has to keep that order.
        if (!MallBindId(this, m_pCatalogTabs[i], kFirstCatalogTabId + i, member, __LINE__))
            return false;
    }
    for (int32_t i = 0; i < kSubTypes; ++i) {
        std::snprintf(member, sizeof(member), "m_pRadSubType[%d]", int(i));
        if (!MallBindId(this, m_pSubTabs[i], kFirstSubTabId + i, member, __LINE__))
            return false;
    }
    return MallBind(this, m_pBtnClose, "DlgMall_BtnClose", "m_pBtnClose", __LINE__) &&
           MallBind(this, m_pBtnHelp, "DlgMall_BtnHelp", "m_pBtnHelp", __LINE__) &&
           MallBind(this, m_pPicScore, "DlgMall_Pic_Score", "m_pPicScore", __LINE__) &&
           MallBind(this, m_pLblScore, "DlgMall_Lbl_Score", "m_pLblScore", __LINE__);
}

// Binds the controls of one grid entry and wires their events. The names end in the index with at
// least two digits, so index 3 looks for "DlgMall_Slot03".
bool MallGuiProxy::BindEntry(int index)
{
    MallGoodsCell& cell = m_Entries[index];
    char name[64];
    char member[64];
    // The class to cast to is taken from the variable passed as out, so one lambda serves every
    // kind of control.
    auto bind = [&](const char* format, const char* field, auto*& out, int line) -> bool {
        std::snprintf(name, sizeof(name), format, index);
        using Control = std::remove_reference_t<decltype(*out)>;
        out = dynamic_cast<Control*>(FindChildByName(name));
        if (out)
            return true;
        std::snprintf(member, sizeof(member), "m_aGoods[%d].%s", index, field);
        LogLoadControlFailed(member, kMallSource, line);
        return false;
    };
    // These locals make bind insist on a CHUDButton; the cell's own fields are set only after all
    // controls were found.
    CHUDButton* buy = nullptr;
    CHUDButton* tryOn = nullptr;
    if (!bind("DlgMall_Slot%0.2d", "m_pSlot", cell.pSlot, __LINE__) ||
        !bind("DlgMall_LblName%0.2d", "m_pLblName", cell.pName, __LINE__) ||
        !bind("DlgMall_LblPrice%0.2d", "m_pLblPrice", cell.pPrice, __LINE__) ||
        !bind("DlgMall_PicSprShowBox%0.2d", "m_pPicDiscount", cell.pDiscountBadge, __LINE__) ||
        !bind("DlgMall_PicMoneyType%0.2d", "m_pPicMoneyType", cell.pCurrencyIcon, __LINE__) ||
        !bind("DlgMall_Btn%0.2d", "m_pBtnBuy", buy, __LINE__) ||
        !bind("DlgMall_BtnTry%0.2d", "m_pBtnTry", tryOn, __LINE__) ||
        !bind("DlgMall_Frm%0.2d", "m_pRadFrame", cell.pSelect, __LINE__))
        return false;
    cell.pAction = buy;
    cell.pPreview = tryOn;
    CHUDSlot* slot = cell.pSlot;
    CHUDRadioButton* radio = cell.pSelect;
    // The slot stays put as a window; its object is not dragged out (that
    // takes the window's dragging), and its press still selects the offer.
    slot->EnableDrag(false);
    // The handlers read the goods id from the control when they fire instead of capturing it.
    // Refilling an entry therefore redirects its clicks without any new wiring.
    slot->AddEventHandler(this, kMallEventPress,
                          [this, slot](CHUDMessage*) { SelectAndCheck(int32_t(slot->GetWindowData())); });
    radio->AddEventHandler(this, kMallEventRadio,
                           [this, radio](CHUDMessage*) { SelectAndCheck(int32_t(radio->GetWindowData())); });
    buy->AddEventHandler(this, kMallEventClick, [this, buy](CHUDMessage*) { Buy(int32_t(buy->GetWindowData())); });
    tryOn->AddEventHandler(this, kMallEventClick,
                           [this, tryOn](CHUDMessage*) { TryOn(int32_t(tryOn->GetWindowData())); });
    return true;
}

int MallGuiProxy::OnInitDialog()
{
    // Everything below uses the bound controls without null checks, so a failed binding has to end
    // the method here.
    if (!BindControls())
        return 0;
    m_pBtnOfficialNet->AddEventHandler(this, kMallEventClick, [](CHUDMessage*) { OpenOfficialPage(); });
    m_pBtnCurrency->AddEventHandler(this, kMallEventClick, [](CHUDMessage*) { OpenChargePage(); });
    m_pBtnPageUp->AddEventHandler(this, kMallEventClick, [this](CHUDMessage*) { PreviousPage(); });
    m_pBtnPageDown->AddEventHandler(this, kMallEventClick, [this](CHUDMessage*) { NextPage(); });
    m_pBtn2GoldTrade->AddEventHandler(this, kMallEventClick,
                                      [](CHUDMessage*) { ToggleMallWindow(FindWorldDialog("DlgGoldTrade")); });
    m_pBtnCharge->AddEventHandler(this, kMallEventClick,
                                  [](CHUDMessage*) { ToggleMallWindow(FindWorldDialog("DlgCurrencyCharge")); });
    m_pBtnClose->AddEventHandler(this, kMallEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kMallEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pNgr->AddEventHandler(this, kMallEventPage, [this](CHUDMessage* message) {
        if (message)
            TurnToPage(static_cast<CHUDNotifyMessage*>(message)->GetInt(1));
    });
    for (CHUDRadioButton* tab : m_pCatalogTabs)
        tab->AddEventHandler(this, kMallEventRadio, [this](CHUDMessage*) { OnCatalogTab(); });
    for (CHUDRadioButton* tab : m_pSubTabs)
        tab->AddEventHandler(this, kMallEventRadio, [this](CHUDMessage*) { OnSubTab(); });

    // The detail text's scroll bar stands against the label's right edge.
    m_pScrollBar = new CHUDScrollBar(this, -1, HUD_RECT(), true);
    // The bar is expected to join this window's children in its constructor. If it did not, the
    // pointer is dropped and the window fails.
    if (!HasChild(m_pScrollBar)) {
        m_pScrollBar = nullptr;
        return 0;
    }
    const HUD_RECT& info = m_pRblGoodsInfo->GetRect();
    const int32_t barWidth = m_pScrollBar->GetRect().width > 0 ? m_pScrollBar->GetRect().width : kMallScrollBarWidth;
    // A label at x 400 with a width of 200 and a bar 12 wide puts the bar at x 588, inside the
    // label's right edge.
    m_pScrollBar->SetPos(HUD_POSITION(info.x + info.width - barWidth, info.y));
    m_pScrollBar->SetSize(HUD_SIZE(barWidth, info.height));
    m_pScrollBar->Show(false);
    m_pScrollBar->AddEventHandler(this, kMallEventScroll, [this](CHUDMessage* message) {
        if (message)
            ScrollDetailTo(static_cast<CHUDNotifyMessage*>(message)->GetInt(0));
    });

    for (int i = 0; i < kGridEntries; ++i)
        if (!BindEntry(i))
            return 0;
    // Layout defaults are wiped only now, when every entry has its controls.
    ClearGrid();
    if (!MallBind(this, m_Selected.pSlot, "DlgMall_SlotGoods", "m_SelGoods.m_pSlot", __LINE__) ||
        !MallBind(this, m_Selected.pName, "DlgMall_LblGoodsName", "m_SelGoods.m_pLblName", __LINE__) ||
        !MallBind(this, m_Selected.pPrice, "DlgMall_LblGoodsPrice", "m_SelGoods.m_pLblPrice", __LINE__))
        return 0;
    m_Selected.pSlot->SetDragEnable(false);
    ResetTabs();
    m_nPage = 0;
    m_pLblPage->SetCaption(u"1");
    return 1;
}

CHUDLabel* MallGuiProxy::GetBalanceLabel(int32_t currencyType) const
{
    switch (currencyType) {
    case CURRENCY_GOLD: return m_pLblGold;
    case CURRENCY_GOLDTICKET: return m_pLblGoldTicket;
    case CURRENCY_SILVER: return m_pLblSilver;
    case CURRENCY_SILVERTICKET: return m_pLblSilverTicket;
    default: return nullptr;
    }
}

// Gives the query cell of the chosen tabs, or null when either index is out of range; callers have
// to test for null. The cell belongs to the query manager.
CMallQueryCell* MallGuiProxy::CurrentCell()
{
    if (m_nMainType < 0 || m_nMainType >= kMainTypes || m_nSubType < 0 || m_nSubType >= kSubTypes)
        return nullptr;
    return &CMallQueryManager::GetInstance()->GetCell(m_nMainType, m_nSubType);
}

// Only starts the request. The rows arrive later with INLMSG_S2C_MALL_UPDATE, so callers clear the
// grid first and must not expect goods on return.
void MallGuiProxy::QueryPage(int32_t page)
{
    CMallQueryManager::GetInstance()->Query(m_nMainType, m_nSubType, page);
}

void MallGuiProxy::ClearEntry(int index)
{
    MallGoodsCell& cell = m_Entries[index];
    ClearMallGoodsCell(cell);
    if (cell.pDiscountBadge) {
        cell.pDiscountBadge->ShowSprite(false);
        cell.pDiscountBadge->Show(false);
    }
    if (cell.pCurrencyIcon)
        cell.pCurrencyIcon->Show(false);
    // The record is zeroed with the controls, so no stale offer stays behind an empty entry.
    m_EntryGoods[index] = MallGoods{};
}

void MallGuiProxy::ClearGrid()
{
    for (int i = 0; i < kGridEntries; ++i)
        ClearEntry(i);
}

// Empties the selected offer only; the two discount price labels and the scroll bar are left to
// ClearDetail.
void MallGuiProxy::ClearSelected()
{
    m_Selected.nGoodsId = 0;
    if (m_Selected.pName)
        m_Selected.pName->SetCaption(std::u16string());
    if (m_Selected.pPrice)
        m_Selected.pPrice->SetCaption(std::u16string());
    if (m_Selected.pSlot) {
        m_Selected.pSlot->SetObject(nullptr);
        m_Selected.pSlot->SetWindowData(0);
    }
    if (m_pRblGoodsInfo)
        m_pRblGoodsInfo->Clear();
    m_SelectedGoods = MallGoods{};
}

void MallGuiProxy::ClearDetail()
{
    ClearSelected();
    if (m_pLblOriginallyPrice)
        m_pLblOriginallyPrice->SetCaption(std::u16string());
    if (m_pLblNoncePrice)
        m_pLblNoncePrice->SetCaption(std::u16string());
    if (m_pScrollBar)
        m_pScrollBar->Show(false);
}

// Puts both the indexes and the check marks on the first tab, so the next query and the visible
// tabs agree.
void MallGuiProxy::ResetTabs()
{
    m_nMainType = 0;
    m_nSubType = 0;
    if (m_pCatalogTabs[0])
        m_pCatalogTabs[0]->SetCheck(1);
    if (m_pSubTabs[0])
        m_pSubTabs[0]->SetCheck(1);
}

void MallGuiProxy::RebuildSubTabs()
{
    // All sub tabs are hidden first and only those with an enabled catalog row come back. Callers
    // must set m_nMainType before this, since the rows are collected for it.
    for (CHUDRadioButton* tab : m_pSubTabs)
        if (tab)
            tab->Show(false);
    if (!g_pDataTemplate)
        return;
    CDataTemplate::RecordList<MallCatalog> rows;
    g_pDataTemplate->CollectMallCatalogs(uint32_t(m_nMainType), rows);
    for (const MallCatalog* row : rows) {
        // Rows naming a sub tab the window does not have are left out.
        if (!row || row->bEnable == 0 || row->nSubType >= uint32_t(kSubTypes))
            continue;
        CHUDRadioButton* tab = m_pSubTabs[row->nSubType];
        if (!tab)
            continue;
        std::u16string caption;
        MultiByteToWide(MallFieldText(row->nSubTypeCaptionStrId, sizeof(row->nSubTypeCaptionStrId)).c_str(),
                        caption, false);
        tab->SetCaption(caption);
        tab->Show(true);
    }
}

// The score display and the discount price labels replace each other. The score is refreshed
// before it is shown, so an old number does not appear.
void MallGuiProxy::SetScoreMode(bool score)
{
    if (score)
        RefreshScore();
    if (m_pPicScore)
        m_pPicScore->Show(score);
    if (m_pLblScore)
        m_pLblScore->Show(score);
    if (m_pLblOriginallyPrice)
        m_pLblOriginallyPrice->Show(!score);
    if (m_pLblNoncePrice)
        m_pLblNoncePrice->Show(!score);
}

void MallGuiProxy::RefreshScore()
{
    if (!m_pPicScore || !m_pLblScore)
        return;
    m_pPicScore->SetBGStyle(GetHUDRes()->GetBGStyle(kMallScoreIconStyle));
    // The caption text and the number format are two table strings; they are joined first and the
    // score is then formatted into the result.
    const std::u16string format =
        GetHUDString("IDS_CURRENCY_POINT_SCORE_COLON") + GetHUDString("IDS_CURRENCY_POINT_SCORE");
    std::u16string text;
    FormatW(text, format.c_str(), int64_t(GetPlayerScore()));
    m_pLblScore->SetCaption(text);
}

void MallGuiProxy::RefreshBalances()
{
    // A currency event can come before the labels are bound, because the constructor already
    // listens for it.
    if (!m_pLblGold)
        return;
    m_pLblGold->SetCaption(FormatMoney(int64_t(GetGoldAmount()), false, 0));
    m_pLblGoldTicket->SetCaption(FormatMoney(int64_t(GetGoldTicketAmount()), false, 0));
    m_pLblSilver->SetCaption(FormatMoney(int64_t(GetSilverAmount()), false, 0));
    m_pLblSilverTicket->SetCaption(FormatMoney(int64_t(GetSilverTicketAmount()), false, 0));
}

void MallGuiProxy::RefreshDetailScroll()
{
    if (!m_pRblGoodsInfo || !m_pScrollBar)
        return;
    // The text may just have changed, so it is laid out again before its height is read.
    m_pRblGoodsInfo->Relayout();
    const int32_t page = m_pRblGoodsInfo->GetSize().height;
    const int32_t content = m_pRblGoodsInfo->GetContentSize()->height;
    m_pScrollBar->SetScrollRange(0, content, page, kScrollStep);
    // A text 500 high in a label 200 high shows the bar; one that fits exactly, 200 in 200, does
    // not.
    m_pScrollBar->Show(content > page);
}

void MallGuiProxy::ScrollDetailTo(int32_t position)
{
    if (m_pScrollBar)
        m_pScrollBar->SetScrollPos(position);
    if (m_pRblGoodsInfo)
        m_pRblGoodsInfo->SetClientOffset(
            HUD_POSITION(m_pRblGoodsInfo->GetClientOffset().x, m_pScrollBar ? -m_pScrollBar->GetScrollPos() : 0));
}

void MallGuiProxy::OnMouseWheel(CHUDMouseMessage* message)
{
    if (message && m_pScrollBar && m_pScrollBar->IsVisible()) {
        // A positive delta scrolls towards the top: from position 100 a delta of 30 leads to 70.
        // While the bar is hidden, the wheel goes to the base class.
        ScrollDetailTo(m_pScrollBar->GetScrollPos() - message->m_WheelDelta);
        return;
    }
    CHUDDialog::OnMouseWheel(message);
}

// Each showing starts on the first page with an empty grid and a new query, but the chosen tabs
// are kept. OpenCatalog depends on this: for a hidden window it sets the tabs and lets this method
// do the rest.
void MallGuiProxy::OnShow()
{
    // An open NPC shop is reported as closed before the mall takes over.
    if (g_pDlgNpcShop && g_pDlgNpcShop->IsVisible())
        DlgNpcShop::SendShopClosed();
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
    if (m_pPnlHotItem)
        m_pPnlHotItem->Refresh();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutKind, true);
    SendGUIControl(1, kGuiFlag);
    RefreshBalances();
    ClearDetail();
    m_nPage = 0;
    if (m_pLblPage)
        m_pLblPage->SetCaption(u"1");
    ClearGrid();
    RebuildSubTabs();
    QueryPage(0);
    SetScoreMode(m_nMainType == kScoreMainType);
}

void MallGuiProxy::OnHide()
{
    // The player status, the GUI control flag and the shortcut mark set in OnShow are taken back
    // here; a new one added there needs its counterpart here.
    RemovePlayerStatus(kPlayerStatus);
    CHUDDialog::OnHide();
    SendGUIControl(2, kGuiFlag);
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutKind, false);
    if (g_pDlgMallView)
        g_pDlgMallView->Show(false);
    // A buy dialog opened from outside the mall stays.
    if (g_pMallBuyGui && g_pMallBuyGui->GetOrigin() == 0)
        g_pMallBuyGui->Show(false);
}

void MallGuiProxy::OnCatalogTab()
{
    int32_t checked = -1;
    for (int32_t i = 0; i < kMainTypes; ++i)
        if (m_pCatalogTabs[i] && m_pCatalogTabs[i]->GetCheck()) {
            checked = i;
            break;
        }
    // With no tab checked there is nothing to switch to, and the present catalog stays.
    if (checked < 0)
        return;
    // The main type has to change before RebuildSubTabs, and the sub type has to be back at 0
    // before QueryPage; otherwise the tabs or the query would belong to the old catalog.
    m_nMainType = checked;
    ClearDetail();
    m_nPage = 0;
    m_pLblPage->SetCaption(u"1");
    ClearGrid();
    RebuildSubTabs();
    m_nSubType = 0;
    m_pSubTabs[0]->SetCheck(1);
    QueryPage(0);
    SetScoreMode(m_nMainType == kScoreMainType);
}

// Works like OnCatalogTab, but the main type stays the same, so neither the sub tabs nor the score
// display need rebuilding.
void MallGuiProxy::OnSubTab()
{
    int32_t checked = -1;
    for (int32_t i = 0; i < kSubTypes; ++i)
        if (m_pSubTabs[i] && m_pSubTabs[i]->GetCheck()) {
            checked = i;
            break;
        }
    if (checked < 0)
        return;
    ClearDetail();
    m_nPage = 0;
    m_pLblPage->SetCaption(u"1");
    ClearGrid();
    m_nSubType = checked;
    QueryPage(0);
}

void MallGuiProxy::OpenCatalog(int32_t mainType, int32_t subType)
{
    // Indexes out of range are refused, not clamped. The page label also tells whether the
    // controls have been bound.
    if (mainType < 0 || mainType >= kMainTypes || subType < 0 || subType >= kSubTypes || !m_pLblPage)
        return;
    ClearDetail();
    m_nPage = 0;
    m_pLblPage->SetCaption(u"1");
    ClearGrid();
    m_nMainType = mainType;
    m_pCatalogTabs[mainType]->SetCheck(1);
    RebuildSubTabs();
    m_nSubType = subType;
    m_pSubTabs[subType]->SetCheck(1);
    // A visible window gets no OnShow, so the query and the score display are done here. For a
    // hidden one OnShow does both, and repeating them would query twice.
    if (IsVisible()) {
        QueryPage(0);
        SetScoreMode(m_nMainType == kScoreMainType);
        if (CHUDScreen* screen = GetScreen())
            screen->BringToFront(this);
    } else {
        Show(true);
    }
}

void MallGuiProxy::OnPageFilled(bool succeeded)
{
    // After a failed query the navigator falls back to a single page, and the grid is left as it
    // is.
    if (!succeeded) {
        m_pNgr->SetPageCount(1);
        m_pNgr->SetCurPage(0);
        return;
    }
    ClearGrid();
    ClearSelected();
    CMallQueryCell* cell = CurrentCell();
    // The list is held as a local copy, and a missing cell gives an empty one. Past the empty
    // check below, the cell is therefore known to exist.
    const std::vector<MallGoods> goods = cell ? cell->GetGoods() : std::vector<MallGoods>();
    if (goods.empty()) {
        m_pNgr->SetPageCount(1);
        m_pNgr->SetCurPage(0);
        return;
    }
    // The service sends at most a page of ten; more rows are not shown.
    for (size_t i = 0; i < goods.size() && i < size_t(kGridEntries); ++i) {
        // The entry is filled from the window's own record, which outlives the local list and is
        // changed later by OnBuyResult.
        m_EntryGoods[i] = goods[i];
        FillMallGoodsCell(m_Entries[i], m_EntryGoods[i]);
    }
    const MallQueryHeader header = cell->GetHeader();
    m_pNgr->SetPageCount(int32_t(GetMallPageCount(header)));
    m_pNgr->SetCurPage(header.nPage);
}

void MallGuiProxy::NextPage()
{
    CMallQueryCell* cell = CurrentCell();
    // Stops when the pages up to this one already cover the total. With ten entries a page and 25
    // offers, index 1 may advance (20 < 25) but index 2 may not (30 >= 25). The factor is widened
    // first, so the product cannot overflow 32 bits.
    if (!cell || int64_t(m_nPage + 1) * kGridEntries >= int64_t(cell->GetHeader().nAmount))
        return;
    ++m_nPage;
    TurnToPage(m_nPage);
    std::u16string text;
    // m_nPage counts from 0, the label from 1.
    FormatW(text, u"%d", m_nPage + 1);
    m_pLblPage->SetCaption(text);
}

void MallGuiProxy::PreviousPage()
{
    // The first page is index 0, so going back needs no total from the query header.
    if (m_nPage <= 0)
        return;
    --m_nPage;
    TurnToPage(m_nPage);
    std::u16string text;
    FormatW(text, u"%d", m_nPage + 1);
    m_pLblPage->SetCaption(text);
}

// The old offers disappear at once, and the grid stays empty until the reply. The detail text is
// kept but scrolled back to its top.
void MallGuiProxy::TurnToPage(int32_t page)
{
    ClearGrid();
    RefreshDetailScroll();
    ScrollDetailTo(0);
    QueryPage(page);
}

void MallGuiProxy::SelectGoods(int32_t goodsId)
{
    CMallQueryCell* cell = CurrentCell();
    MallGoods goods{};
    // An id of 0 means an empty entry. An offer that the current cell does not hold leaves the
    // previous selection as it was.
    if (goodsId == 0 || !cell || !cell->FindGoods(goodsId, goods))
        return;
    // The hot panel has its own frames, so its marks are removed to leave one selected offer in
    // the whole window.
    if (m_pPnlHotItem)
        m_pPnlHotItem->UncheckGoodsFrames();
    ShowGoodsInfo(goods);
}

void MallGuiProxy::SelectAndCheck(int32_t goodsId)
{
    SelectGoods(goodsId);
    // Without this return an id of 0 could match an entry whose window data is 0 and put a check
    // mark on it.
    if (goodsId == 0)
        return;
    for (MallGoodsCell& cell : m_Entries)
        if (cell.pSelect && int32_t(cell.pSelect->GetWindowData()) == goodsId) {
            cell.pSelect->SetCheck(1);
            break;
        }
}

void MallGuiProxy::UncheckGoodsFrames()
{
    for (MallGoodsCell& cell : m_Entries)
        if (cell.pSelect)
            cell.pSelect->SetCheck(0);
}

// Builds the detail text in a fixed order: title, description and, if there are any, the included
// items. Markup 1 encloses the whole text and markup 2 each row, so every opening needs its
// closing.
std::string MallGuiProxy::BuildGoodsInfo(const MallGoods& goods)
{
    std::string title;
    WideToMultiByte(GetHUDString("IDS_DLG_MALL_INFO").c_str(), title, true);
    EscapeRichText(title);
    // The description comes from the web reply: plain text, never markup.
    std::string description = MallFieldText(goods.szDesc, sizeof(goods.szDesc));
    EscapeRichText(description);
    std::string out = GetRichMarkupOpen(1);
    out += GetRichMarkupOpen(2) + MakeQuestHighlight(title.c_str()) + GetRichMarkupClose(2);
    out += GetRichMarkupOpen(2) + MakeQuestColoredText(" ", kMallTextStyle) +
           MakeQuestColoredText(description.c_str(), kMallTextStyle) + GetRichMarkupClose(2);
    // The item heading appears only when at least one entry is used; otherwise it would stand
    // above nothing.
    const bool anyItem = std::any_of(std::begin(goods.aItems), std::end(goods.aItems),
                                     [](const MallGoodsItem& item) { return item.nItemId != 0; });
    if (anyItem) {
        std::string itemTitle;
        WideToMultiByte(GetHUDString("IDS_DLG_MALL_ITEM_INFO").c_str(), itemTitle, true);
        EscapeRichText(itemTitle);
        out += GetRichMarkupOpen(2) + MakeQuestHighlight(itemTitle.c_str()) + GetRichMarkupClose(2);
        for (int32_t i = 0; i < MallGoods::kItems; ++i) {
            const MallGoodsItem& item = goods.aItems[i];
            // Empty entries are skipped, not taken as the end of the list. Ids 5, 0 and 8 give two
            // rows, and their icons are written with the indexes 0 and 2.
            if (item.nItemId == 0)
                continue;
            std::string icon;
            WriteRichIcon(icon, 0, i, kMallIconType, item.nItemId, 0);
            std::string count;
            FormatA(count, " X %d", item.nStack);
            out += GetRichMarkupOpen(2) + icon + MakeQuestColoredText(count.c_str(), kMallTextStyle) +
                   GetRichMarkupClose(2);
        }
    }
    out += GetRichMarkupClose(1);
    return out;
}

// The argument must not be m_SelectedGoods itself: ClearDetail zeroes that record before the
// argument is copied. SelectGoods passes a local copy.
void MallGuiProxy::ShowGoodsInfo(const MallGoods& goods)
{
    ClearDetail();
    m_SelectedGoods = goods;
    FillMallGoodsCell(m_Selected, m_SelectedGoods);
    if (m_pRblGoodsInfo)
        m_pRblGoodsInfo->AppendContent(BuildGoodsInfo(m_SelectedGoods));
    // The scroll range depends on the text just appended, so it is set after the content and
    // before the return to the top.
    RefreshDetailScroll();
    ScrollDetailTo(0);
    // ClearDetail has already emptied both price labels, so an offer without discount simply
    // leaves them blank.
    if (goods.bDiscount == 0 || !m_pLblOriginallyPrice || !m_pLblNoncePrice)
        return;
    const std::u16string currency = GetCurrencyName(goods.nCoinType);
    // The first label shows the plain nPrice, the second the price from GetMallGoodsPrice, which
    // the buy dialog also charges by.
    m_pLblOriginallyPrice->SetCaption(GetHUDString("IDS_DLG_MALL_LBLORIGINALLYPRICE") +
                                      FormatMoney(int64_t(uint32_t(goods.nPrice)), false, 0) + currency);
    m_pLblNoncePrice->SetCaption(GetHUDString("IDS_DLG_MALL_LBLNONCEPRICE") +
                                 FormatMoney(GetMallGoodsPrice(goods), false, 0) + currency);
}

void MallGuiProxy::Buy(int32_t goodsId)
{
    if (!g_pMallBuyGui)
        return;
    // The offer is selected first, so the detail area shows what the buy dialog is about to sell.
    SelectAndCheck(goodsId);
    CMallQueryCell* cell = CurrentCell();
    MallGoods goods{};
    if (goodsId != 0 && cell && cell->FindGoods(goodsId, goods))
        g_pMallBuyGui->OpenGoods(&goods, 0);
}

void MallGuiProxy::TryOn(int32_t goodsId)
{
    SelectAndCheck(goodsId);
    CMallQueryCell* cell = CurrentCell();
    MallGoods goods{};
    if (goodsId != 0 && cell && cell->FindGoods(goodsId, goods) && g_pDlgMallView)
        g_pDlgMallView->ShowPreview(uint32_t(goods.nPreviewItemId));
}

void MallGuiProxy::ShowHelp()
{
    int32_t topic = 0;
    // A layout without a HelpID property makes the help button do nothing.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// Finds a control of an offer by the words try, buy, slot or frame in any letter case. Only offers
// on the page now in the grid can be found; an unknown word gives null.
CHUDWindow* MallGuiProxy::FindGoodsControl(int32_t goodsId, const char* kind)
{
    if (!kind || goodsId == 0)
        return nullptr;
    std::string lower(kind);
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (MallGoodsCell& cell : m_Entries) {
        if (cell.nGoodsId != goodsId)
            continue;
        if (lower == "try")
            return cell.pPreview;
        if (lower == "buy")
            return cell.pAction;
        if (lower == "slot")
            return cell.pSlot;
        if (lower == "frame")
            return cell.pSelect;
        return nullptr;
    }
    return nullptr;
}

// Stores the amount in the query cell, the entry's record and, if it is the same offer, the
// selected record, so a later lookup, the grid and the detail area agree. An offer not in the grid
// changes nothing.
void MallGuiProxy::OnBuyResult(int32_t goodsId, int32_t amount)
{
    if (goodsId == 0)
        return;
    CMallQueryCell* cell = CurrentCell();
    for (int i = 0; i < kGridEntries; ++i) {
        MallGoodsCell& entry = m_Entries[i];
        if (!entry.pAction || int32_t(entry.pAction->GetWindowData()) != goodsId)
            continue;
        if (cell)
            cell->SetCurAmount(goodsId, amount);
        m_EntryGoods[i].nCurAmount = amount;
        FillMallGoodsCell(entry, m_EntryGoods[i]);
        if (m_Selected.nGoodsId == goodsId) {
            m_SelectedGoods.nCurAmount = amount;
            FillMallGoodsCell(m_Selected, m_SelectedGoods);
        }
        break;
    }
}

// Returns 1 for an event it knows, even when there was nothing to do, and 0 for others.
uint32_t MallGuiProxy::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        // The next login then starts on the first catalog.
        ResetTabs();
        break;
    case INLMSG_S2C_PLAYER_LOGIN:
        break;
    case INLMSG_S2C_NOTIFY_URL:
        if (g_pSaleAgentSpec)
            CMallQueryManager::GetInstance()->SetBaseUrl(g_pSaleAgentSpec->GetUrlAddress());
        break;
    case INLMSG_S2C_MALL_UPDATE:
        // A missing reader counts as a failed query, just like a first bit of 0.
        OnPageFilled(reader && reader->ReadBits(1) != 0);
        break;
    case INLMSG_S2C_GOODS_BUY_RESULT: {
        if (!reader)
            break;
        // The three values must be read in the order they were sent: result, goods id, amount.
        const uint32_t result = reader->ReadBits(32);
        const int32_t goodsId = int32_t(reader->ReadBits(32));
        const int32_t amount = int32_t(reader->ReadBits(32));
        // The amount is applied before the result is looked at, so a refused purchase updates the
        // display as well.
        OnBuyResult(goodsId, amount);
        uint32_t message = 0;
        // Several results share one message: 5, 12 and 14 all show 3942. A result without a case
        // shows none.
        switch (result) {
        case 5:
        case 12:
        case 14: message = 3942; break;
        case 6: message = 3934; break;
        case 7: message = 3935; break;
        case 8: message = 3936; break;
        case 9:
        case 10: message = 3937; break;
        case 11: message = 3939; break;
        case 13: message = 3941; break;
        default: break;
        }
        if (message != 0)
            if (CSystemMessage* messages = CSystemMessage::GetInstance())
                messages->ShowById(message);
        break;
    }
    case INLMSG_CURRENCY_NOTIFY:
        RefreshBalances();
        break;
    case kScoreChangedEvent:
        // The text is rewritten even while the score is hidden; only SetScoreMode decides whether
        // it can be seen.
        RefreshScore();
        break;
    default:
        return 0;
    }
    return 1;
}
