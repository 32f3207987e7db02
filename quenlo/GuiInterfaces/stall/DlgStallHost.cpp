/*
 * Runs one window for two roles: the player's own stall, in the host panel, and another player's
 * stall, in the guest panel. Server messages reach OnEvent, which sets m_nState and the owner and
 * then calls Show; Show picks panel, caption and focus mark from them, so they must be set first.
 * Player actions mostly just send requests, and the state follows with the answer. Hiding cleans
 * up the panels and dependent windows and ends in EndStall, which chooses its request by state;
 * handlers for a stall already ended therefore set kStateNone before they hide.
 */
#include "DlgStallHost.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgItemAlteration.h"
#include "DlgMiddlePrompt.h"
#include "DlgPackage.h"
#include "DlgStallHost_Mode.h"
#include "DlgStall_Buy.h"
#include "DlgStall_SetUniPrice.h"
#include "DlgTrumpSynthesize.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "PnlStallGuest.h"
#include "PnlStallHost.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "StallSpec.h"
#include "StallWindowService.h"
#include "iltmessage.h"

namespace {

constexpr const char* kStallHostSource = "DlgStallHost";
constexpr int32_t kStallHostEventClick = 107;
constexpr int32_t kStallHostEventCheck = 109;
constexpr int32_t kStallHostKeyEscape = 27;
constexpr uint32_t kStallNoUiColour = 0xFFFF0000u;
// The character data update of the stall name's first word.
constexpr uint32_t kStallNameUpdate = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, szStallName));

// The constructor registers and the destructor unregisters from this one list. An id added here
// also needs a case in OnEvent, which returns 0 for ids it does not know.
const uint32_t kStallHostEvents[] = {INLMSG_S2C_PLAYER_LOGIN,
                                     INLMSG_S2C_PLAYER_LOGOUT,
                                     INLMSG_STALL_SHOW,
                                     INLMSG_OTHERSTALL_SHOW,
                                     INLMSG_PERSONALSHOP_CURRENTSTYLE,
                                     INLMSG_PERSONALSHOP_STATE,
                                     INLMSG_PERSONALSHOP_BUYPAGEDETAIL,
                                     INLMSG_PERSONALSHOP_SALEPAGEDETAIL,
                                     INLMSG_PERSONALSHOP_GRIDDETAIL,
                                     kStallNameUpdate};

// The caller passes its own __LINE__, as one taken in here would be the same for every control. A
// control of the wrong type counts as missing, because the cast gives null.
template <typename T>
bool StallHostBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kStallHostSource, line);
    return member != nullptr;
}

uint32_t StallReadU32(IMessageReader* reader)
{
    // Without a reader the value is 0, and OnEvent then acts as if a 0 had been sent.
    return reader ? reader->ReadBits(32) : 0;
}

bool StallShown(const CHUDWindow* window)
{
    return window && window->IsVisible();
}

const CHAR_DATA* StallPlayerData()
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // Character data with id 0 is treated as no player.
    return data && data->GetCharId() ? data : nullptr;
}

class CStallWindowService final : public IStallWindowService {
public:
    // Answers false when there is no stall window, so callers need not know whether it exists.
    bool IsStallState(int32_t state) override { return g_pDlgStallHost && g_pDlgStallHost->IsState(state); }
};

CStallWindowService g_StallWindowService;

} // namespace

void BindStallWindows()
{
    SetStallWindowService(&g_StallWindowService);
}

void UnbindStallWindows()
{
    // A service that someone else has installed since is left in place.
    if (GetStallWindowService() == &g_StallWindowService)
        SetStallWindowService(nullptr);
}

DlgStallHost::DlgStallHost() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgStallHost, this);
    EnableKeyInput(true);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kStallHostEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgStallHost::OnEvent));
}

DlgStallHost::~DlgStallHost()
{
    if (g_pDlgStallHost == this)
        g_pDlgStallHost = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kStallHostEvents)
            events->Unregister(eventId, this);
}

int DlgStallHost::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    m_pHostPanel = LoadPanelUi<PnlStallHost>("DlgStallHost_Sale.xml", this);
    if (!m_pHostPanel)
        return 0;
    m_pGuestPanel = LoadPanelUi<PnlStallGuest>("DlgStallBuyer_Sale.xml", this);
    if (!m_pGuestPanel)
        return 0;
    m_pHostPanel->Show(true);
    m_pGuestPanel->Show(false);
    // Set here so that calls arriving before the first Show already have a panel to work on. Show
    // switches it later according to the state.
    m_pCurrentPanel = m_pHostPanel;
    return 1;
}

int DlgStallHost::OnInitDialog()
{
    if (!StallHostBind(this, m_pRadSale, "DlgStallHost_RadSale", "m_pRadSale", __LINE__) ||
        !StallHostBind(this, m_pRadBuy, "DlgStallHost_RadBuy", "m_pRadBuy", __LINE__) ||
        !StallHostBind(this, m_pBtnClose, "DlgStallHost_BtnClose", "m_pBtnClose", __LINE__) ||
        !StallHostBind(this, m_pBtnHelp, "DlgStallHost_BtnHelp", "m_pBtnHelp", __LINE__) ||
        !StallHostBind(this, m_pChkFocus, "DlgStallHost_ChkFocus", "m_pChkFocus", __LINE__))
        return 0;
    // Only a radio that ends up checked chooses its page; an event for a cleared one does nothing.
    m_pRadSale->AddEventHandler(this, kStallHostEventCheck, [this](CHUDMessage*) {
        if (m_pRadSale->GetCheck())
            ChoosePage(kPageSale);
    });
    m_pRadBuy->AddEventHandler(this, kStallHostEventCheck, [this](CHUDMessage*) {
        if (m_pRadBuy->GetCheck())
            ChoosePage(kPageBuy);
    });
    m_pBtnClose->AddEventHandler(this, kStallHostEventClick, [this](CHUDMessage*) { RequestClose(); });
    m_pBtnHelp->AddEventHandler(this, kStallHostEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pChkFocus->AddEventHandler(this, kStallHostEventCheck, [this](CHUDMessage*) { OnFocusChanged(); });
    return 1;
}

// Only asks the server to set up a stall. The window opens later, when a PERSONALSHOP_STATE
// message with value 0 reaches OnStateChanged.
void DlgStallHost::RequestOpenStall()
{
    if (StallShown(g_pDlgItemAlteration) || StallShown(g_pDlgTrumpSynthesize)) {
        if (g_pDlgMiddlePrompt)
            g_pDlgMiddlePrompt->AddMessage(GetHUDString("IDS_ERR_NO_STALL_UI"), kStallNoUiColour);
        return;
    }
    if (IsActionBlocked(kStallAction, true))
        return;
    // A running visit is hidden while the state is still kStateVisiting, so EndStall can end it
    // before the set-up request goes out.
    if (IsVisible() && m_nState == kStateVisiting)
        Show(false);
    CShellRequest(INLMSG_PERSONALSHOP_OPERATION).U32(kOperationSetUp).ToServer();
}

void DlgStallHost::AddItemToStall(uint32_t bagIndex, uint32_t gridIndex)
{
    // An empty bag slot is dropped here and never reaches the panel.
    if (!m_pCurrentPanel || !g_pItemDAO || !g_pItemDAO->GetItem(kStallBagContainer, bagIndex))
        return;
    m_pCurrentPanel->AddItem(bagIndex, gridIndex);
}

void DlgStallHost::AddTemplateToStall(uint32_t templateId)
{
    if (m_pCurrentPanel)
        m_pCurrentPanel->AddTemplate(templateId, 0);
}

int32_t DlgStallHost::GetStallSignStyle(const CHAR_DATA* data) const
{
    // Without character data there is no id to look up in the focus list, so the plain sign is
    // used.
    if (!data)
        return kSignStyle;
    return std::find(m_FocusList.begin(), m_FocusList.end(), data->GetCharId()) != m_FocusList.end()
               ? kFocusedSignStyle
               : kSignStyle;
}

void DlgStallHost::SetStyleCaption(uint32_t styleId)
{
    const PersonalShopTemplate* shop = g_pDataTemplate ? g_pDataTemplate->GetPersonalShopTemplate(styleId) : nullptr;
    // The name sits in a fixed array that may be full without a terminator. strnlen stops at the
    // array's size, and the string copy supplies the ending zero that c_str() needs.
    if (shop)
        SetCaption(StallWide(std::string(shop->szShopName, strnlen(shop->szShopName, sizeof(shop->szShopName))).c_str()));
}

void DlgStallHost::Show(bool show)
{
    if (!show) {
        CHUDDialog::Show(false);
        return;
    }
    // Showing depends on the state: kStateNone refuses it, and kStateOpen changes no panel, so the
    // one chosen before stays. The current panel must be settled before the base call at the end,
    // because OnShow refreshes it.
    switch (m_nState) {
    case kStateNone:
        return;
    case kStateSettingUp:
        if (m_pHostPanel)
            m_pHostPanel->Show(true);
        if (m_pGuestPanel)
            m_pGuestPanel->Show(false);
        if (m_pChkFocus)
            m_pChkFocus->Show(false);
        m_pCurrentPanel = m_pHostPanel;
        if (StallPlayerData())
            m_nStallOwner = g_pServerObjectMgr->GetPlayerId();
        break;
    case kStateVisiting: {
        if (m_pHostPanel)
            m_pHostPanel->Show(false);
        if (m_pGuestPanel)
            m_pGuestPanel->Show(true);
        if (m_pChkFocus)
            m_pChkFocus->Show(true);
        if (g_pDlgStall_Buy)
            g_pDlgStall_Buy->Show(false);
        const CHAR_DATA* owner = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(m_nStallOwner) : nullptr;
        // The caption stays as it is when the owner's data or style is not known.
        if (const std::optional<uint32_t> style = owner ? owner->GetStallStyle() : std::nullopt)
            SetStyleCaption(*style);
        if (m_pChkFocus) {
            // The check box is shared by all visited stalls, so it is set anew from the focus list
            // for the present owner.
            const bool marked =
                std::find(m_FocusList.begin(), m_FocusList.end(), m_nStallOwner) != m_FocusList.end();
            m_pChkFocus->SetCheck(marked ? 1 : 0);
        }
        m_pCurrentPanel = m_pGuestPanel;
        break;
    }
    default: break;
    }
    CHUDDialog::Show(true);
}

void DlgStallHost::OnShow()
{
    CHUDDialog::OnShow();
    if (m_pCurrentPanel)
        m_pCurrentPanel->Refresh();
    if (g_pDlgPackage && !g_pDlgPackage->IsVisible())
        g_pDlgPackage->Show(true);
    // Paired with the removal in OnHide.
    AddPlayerStatus(kPlayerStatus);
}

void DlgStallHost::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
    if (StallShown(g_pDlgStall_Buy))
        g_pDlgStall_Buy->Show(false);
    if (StallShown(g_pDlgStall_SetUniPrice))
        g_pDlgStall_SetUniPrice->OnCancel();
    if (StallShown(g_pDlgStallHost_Mode))
        g_pDlgStallHost_Mode->OnCancel();
    if (m_pGuestPanel)
        m_pGuestPanel->Reset();
    if (m_pHostPanel)
        m_pHostPanel->Reset();
    // The bag window closes along with the stall, even if it was already open before the stall was
    // shown.
    if (StallShown(g_pDlgPackage))
        g_pDlgPackage->Show(false);
    SetCaption(std::u16string());
    // UpdatePageRadios may have disabled either radio for a visited stall; the next use must not
    // inherit that.
    if (m_pRadSale)
        m_pRadSale->Enable(true);
    if (m_pRadBuy)
        m_pRadBuy->Enable(true);
    // The pointer is kept in a local because the holder is emptied before the box is cancelled.
    // The cancelled question then counts as a no in RequestClose.
    if (CHUDMessageBox* box = m_CloseConfirm.Get()) {
        m_CloseConfirm.Reset();
        box->OnCancel();
    }
    EndStall();
}

// Ends the player's own stall or the visit, depending on the state; in kStateNone nothing is sent.
// That is why a close coming from the server sets kStateNone before hiding: otherwise it would be
// answered with another close request.
void DlgStallHost::EndStall()
{
    // The state itself follows the server's answer.
    if (m_nState == kStateSettingUp || m_nState == kStateOpen)
        CShellRequest(INLMSG_PERSONALSHOP_OPERATION).U32(kOperationClose).ToServer();
    else if (m_nState == kStateVisiting && g_pStallSpec)
        g_pStallSpec->RequestOperateOtherShop(m_nStallOwner, 1);
}

void DlgStallHost::RequestClose()
{
    // Only an open stall asks for confirmation; setting up and visiting close at once.
    if (m_nState == kStateOpen) {
        CHUDBoxOwner owner(this);
        const int32_t answer = CHUDMessageBox::Show(GetHUDString("IDS_MSG_STALLMSG_CLOSE_AFFIRM"), std::u16string(),
                                                    kHUDMessageBoxYes | kHUDMessageBoxNo, &m_CloseConfirm);
        // The window may have been hidden or destroyed while the box was up, so the owner guard is
        // asked before any member is used again.
        if (answer != kHUDMessageBoxYes || !owner.Shown())
            return;
    }
    Show(false);
}

void DlgStallHost::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kStallHostKeyEscape) {
        // Names this window as the handler, and the return keeps Escape from the container's own
        // key handling.
        message->m_pHandler = this;
        RequestClose();
        return;
    }
    CHUDContainer::OnKeyDown(message);
}

void DlgStallHost::ChoosePage(uint32_t page)
{
    m_nPage = page;
    if (m_pCurrentPanel)
        m_pCurrentPanel->RefreshGrid();
}

bool DlgStallHost::VisitedHasSaleGoods() const
{
    return g_pStallSpec && !g_pStallSpec->GetSaleItems().empty();
}

bool DlgStallHost::VisitedHasBuyGoods() const
{
    return g_pStallSpec && !g_pStallSpec->GetPageGrid(CStallSpec::kPageBuy).empty();
}

// Enables the radios by what the visited stall offers and picks the page: buy only when there are
// buy goods and no sale goods, otherwise sale. With 0 sale and 3 buy goods the buy page opens;
// with both, or with neither, it is the sale page. A page the visitor chose earlier is overridden.
void DlgStallHost::UpdatePageRadios()
{
    const bool sale = VisitedHasSaleGoods();
    const bool buy = VisitedHasBuyGoods();
    if (m_pRadSale)
        m_pRadSale->Enable(sale);
    if (m_pRadBuy)
        m_pRadBuy->Enable(buy);
    m_nPage = buy && !sale ? kPageBuy : kPageSale;
    if (m_pRadSale)
        m_pRadSale->SetCheck(m_nPage == kPageSale ? 1 : 0);
    if (m_pRadBuy)
        m_pRadBuy->SetCheck(m_nPage == kPageBuy ? 1 : 0);
    if (m_pGuestPanel)
        m_pGuestPanel->RefreshGrid();
}

void DlgStallHost::OnFocusChanged()
{
    if (!m_pChkFocus)
        return;
    // Box and list are compared before either change, so a repeated event neither adds an owner
    // twice nor erases a missing one. The mark belongs to the owner's id and lasts until the next
    // login clears the list.
    const auto it = std::find(m_FocusList.begin(), m_FocusList.end(), m_nStallOwner);
    if (m_pChkFocus->GetCheck() && it == m_FocusList.end())
        m_FocusList.push_back(m_nStallOwner);
    else if (!m_pChkFocus->GetCheck() && it != m_FocusList.end())
        m_FocusList.erase(it);
}

void DlgStallHost::ShowHelp()
{
    int32_t topic = 0;
    // Without a HelpID property no help opens.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// Takes over the server's state for the player's own stall; values other than 0, 1 and 3 change
// nothing.
void DlgStallHost::OnStateChanged(uint32_t value)
{
    switch (value) {
    case 0:
        m_nState = kStateSettingUp;
        // A window already on screen is just refreshed and keeps its page and money totals. The
        // reset below is for a stall that is newly set up.
        if (IsVisible()) {
            if (m_pCurrentPanel)
                m_pCurrentPanel->Refresh();
            break;
        }
        if (m_pHostPanel) {
            m_pHostPanel->ResetMoneyTotals();
            m_pHostPanel->ApplyNameAndStyle();
        }
        if (m_pRadBuy)
            m_pRadBuy->SetCheck(0);
        if (m_pRadSale)
            m_pRadSale->SetCheck(1);
        m_nPage = kPageSale;
        Show(true);
        break;
    case 1: {
        m_nState = kStateOpen;
        CPlayerController* controller = CPlayerController::GetInstance();
        // An open stall ties the player to the spot, so both walking and following are stopped.
        controller->StopMove();
        if (controller->GetFollowTarget())
            controller->StopFollow();
        if (m_pHostPanel)
            m_pHostPanel->ResetMoneyTotals();
        if (m_pCurrentPanel)
            m_pCurrentPanel->Refresh();
        break;
    }
    case 3:
        m_nState = kStateNone;
        Show(false);
        // Cleared after the hiding, so the owner's id stays valid while OnHide runs.
        m_nStallOwner = 0;
        break;
    default: break;
    }
}

uint32_t DlgStallHost::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        m_nState = kStateNone;
        Show(false);
        // The focus list belongs to one login and starts empty with the next.
        m_FocusList.clear();
        break;
    case INLMSG_S2C_PLAYER_LOGOUT:
        m_nState = kStateNone;
        Show(false);
        if (g_pStallSpec)
            g_pStallSpec->ResetShop();
        break;
    case INLMSG_STALL_SHOW:
        // Only 0 has an effect, as a close; the window is not opened from here.
        if (StallReadU32(reader) == 0) {
            m_nState = kStateNone;
            Show(false);
            if (g_pStallSpec)
                g_pStallSpec->ResetShop();
        }
        break;
    case INLMSG_OTHERSTALL_SHOW:
        if (StallReadU32(reader) == 1) {
            m_nState = kStateVisiting;
            // The owner must be known before Show, which looks up the caption and focus mark by
            // this id.
            m_nStallOwner = g_pStallSpec ? g_pStallSpec->GetViewedOwnerId() : 0;
            UpdatePageRadios();
            Show(true);
        } else {
            m_nState = kStateNone;
            Show(false);
            if (g_pStallSpec)
                g_pStallSpec->ResetShop();
        }
        break;
    case INLMSG_PERSONALSHOP_CURRENTSTYLE:
        if (m_pCurrentPanel)
            m_pCurrentPanel->Refresh();
        if (g_pStallSpec)
            SetStyleCaption(g_pStallSpec->GetCurrentShopStyle());
        break;
    case INLMSG_PERSONALSHOP_STATE:
        OnStateChanged(StallReadU32(reader));
        break;
    case INLMSG_PERSONALSHOP_BUYPAGEDETAIL:
    case INLMSG_PERSONALSHOP_SALEPAGEDETAIL:
        // Page details switch to visiting and set up the radios but do not show the window;
        // OTHERSTALL_SHOW does that.
        m_nState = kStateVisiting;
        m_nStallOwner = g_pStallSpec ? g_pStallSpec->GetViewedOwnerId() : 0;
        UpdatePageRadios();
        break;
    case INLMSG_PERSONALSHOP_GRIDDETAIL: {
        // The index comes before the page in the message, so these two reads must keep their
        // order.
        const uint32_t index = StallReadU32(reader);
        const uint32_t page = StallReadU32(reader);
        // Runs only while one of the two pages is empty, as new goods may then enable a radio.
        // Once both have goods it is skipped, or each slot update would throw a visitor on the buy
        // page back to the sale page.
        if (m_nState == kStateVisiting && (!VisitedHasSaleGoods() || !VisitedHasBuyGoods()))
            UpdatePageRadios();
        // A slot of the page not on display needs no redraw; choosing that page later refreshes
        // the whole grid.
        if (page == m_nPage && m_pCurrentPanel)
            m_pCurrentPanel->UpdateSlot(index);
        break;
    }
    case kStallNameUpdate: {
        const CHAR_DATA* player = StallPlayerData();
        if (player && player->GetCharId() != m_nStallOwner && m_pGuestPanel)
            m_pGuestPanel->UpdateHeader();
        break;
    }
    default: return 0;
    }
    return 1;
}
