/*
 * Puts the four currency balances over the gold market panel and keeps both current. OnCreate
 * makes the panel as a child and OnInitDialog binds the named controls and attaches their
 * handlers; either returns 0 on failure. From then on the radio buttons decide through ApplyTabs
 * whether the panel shows, while Datalayer events hide the window or rewrite the balance captions.
 * OnShow and OnHide are a pair: what one sets on the player status and the shortcut button, the
 * other takes back.
 */
#include "DlgGoldTrade.h"

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRadioButton.h"
#include "InlMsg.h"
#include "PanelShortcutFunc.h"
#include "PlayerStatus.h"
#include "PnlMallGoldTrade.h"

namespace {

constexpr const char* kGoldWindowSource = "GuiInterfaces\\DlgGoldTrade";
constexpr int32_t kGoldWindowEventClick = 107;
constexpr int32_t kGoldWindowEventRadio = 109;
constexpr int32_t kGoldWindowKeyEscape = 27;

// The constructor and the destructor both walk this array, so an event added here is registered
// and unregistered alike; it also needs a case in OnEvent.
const uint32_t kGoldWindowEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_CURRENCY_NOTIFY};

// The dynamic_cast makes a child of the wrong type count as missing: either way the member becomes
// null and the failure is logged under the member's name.
template <typename T>
bool GoldWindowBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kGoldWindowSource, line);
    return member != nullptr;
}

} // namespace

DlgGoldTrade::DlgGoldTrade() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgGoldTrade, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kGoldWindowEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGoldTrade::OnEvent));
}

DlgGoldTrade::~DlgGoldTrade()
{
    // The global is cleared only while it still names this object, so a pointer to another
    // instance survives.
    if (g_pDlgGoldTrade == this)
        g_pDlgGoldTrade = nullptr;
    // FindInstance can give null, and then there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kGoldWindowEvents)
            events->Unregister(eventId, this);
}

int DlgGoldTrade::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // A panel whose layout fails is removed again, and fails the window.
    m_pPanel = LoadPanelUi<PnlMallGoldTrade>("DlgGoldTrade_PnlGoldTrade.xml", this);
    return m_pPanel ? 1 : 0;
}

int DlgGoldTrade::OnInitDialog()
{
    // The chain stops at the first control that fails, before a handler is attached, so the
    // handlers can rely on all eight members.
    if (!GoldWindowBind(this, m_pRadStore, "DlgGoldTrade_RadStore", "m_pRadStore", __LINE__) ||
        !GoldWindowBind(this, m_pRadGoldTrade, "DlgGoldTrade_RadGoldTrade", "m_pRadGoldTrade", __LINE__) ||
        !GoldWindowBind(this, m_pBtnHelp, "DlgGoldTrade_BtnHelp", "m_pBtnHelp", __LINE__) ||
        !GoldWindowBind(this, m_pBtnClose, "DlgGoldTrade_BtnClose", "m_pBtnClose", __LINE__) ||
        !GoldWindowBind(this, m_pLblGlod, "DlgGoldTrade_LblGlod", "m_pLblGlod", __LINE__) ||
        !GoldWindowBind(this, m_pLblGoldTicket, "DlgGoldTrade_LblGoldTicket", "m_pLblGoldTicket", __LINE__) ||
        !GoldWindowBind(this, m_pLblSilver, "DlgGoldTrade_LblSilver", "m_pLblSilver", __LINE__) ||
        !GoldWindowBind(this, m_pLblSilverTicket, "DlgGoldTrade_LblSilverTicket", "m_pLblSilverTicket", __LINE__))
        return 0;
    m_pRadStore->AddEventHandler(this, kGoldWindowEventRadio, [this](CHUDMessage*) { ApplyTabs(); });
    m_pRadGoldTrade->AddEventHandler(this, kGoldWindowEventRadio, [this](CHUDMessage*) { ApplyTabs(); });
    m_pBtnHelp->AddEventHandler(this, kGoldWindowEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kGoldWindowEventClick, [this](CHUDMessage*) { Show(false); });
    // Brings the panel in line with the radio state the layout starts with, before a click has
    // come.
    ApplyTabs();
    return 1;
}

CHUDLabel* DlgGoldTrade::GetBalanceLabel(int32_t currencyType) const
{
    switch (currencyType) {
    case CURRENCY_GOLD: return m_pLblGlod;
    case CURRENCY_GOLDTICKET: return m_pLblGoldTicket;
    case CURRENCY_SILVER: return m_pLblSilver;
    case CURRENCY_SILVERTICKET: return m_pLblSilverTicket;
    default: return nullptr;
    }
}

void DlgGoldTrade::RefreshBalances()
{
    // Events are registered in the constructor, so a currency notice can come before the labels
    // are bound.
    if (!m_pLblGlod)
        return;
    m_pLblGlod->SetCaption(FormatMoney(int64_t(GetGoldAmount()), false, 0));
    m_pLblGoldTicket->SetCaption(FormatMoney(int64_t(GetGoldTicketAmount()), false, 0));
    m_pLblSilver->SetCaption(FormatMoney(int64_t(GetSilverAmount()), false, 0));
    m_pLblSilverTicket->SetCaption(FormatMoney(int64_t(GetSilverTicketAmount()), false, 0));
}

void DlgGoldTrade::ApplyTabs()
{
    if (m_pPanel && m_pRadGoldTrade)
        m_pPanel->Show(m_pRadGoldTrade->GetCheck() != 0);
}

void DlgGoldTrade::ShowHelp()
{
    // Without a HelpID property in the layout the help button does nothing.
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgGoldTrade::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutKind, true);
}

void DlgGoldTrade::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutKind, false);
    // The panel lives on while the window is hidden, so its mode is reset here.
    if (m_pPanel)
        m_pPanel->ResetMode();
}

void DlgGoldTrade::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape is marked as handled and kept from the base class; other keys, and a null message, go
    // on to it.
    if (message && message->m_Key == kGoldWindowKeyEscape) {
        message->m_pHandler = this;
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

uint32_t DlgGoldTrade::OnEvent(uint32_t eventId, IMessageReader*)
{
    // Returns 1 for an event it acted on and 0 for others.
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
    case INLMSG_S2C_PLAYER_LOGOUT: Show(false); break;
    case INLMSG_CURRENCY_NOTIFY: RefreshBalances(); break;
    default: return 0;
    }
    return 1;
}
