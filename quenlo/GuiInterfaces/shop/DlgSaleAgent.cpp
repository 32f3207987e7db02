/*
 * Drives the frame around the two tab panels: it loads both when created, binds its four controls,
 * and then reacts to clicks and to messages from the Datalayer. The close button and
 * INLMSG_SALEAGENT_SHOW both go through Show, so OnShow holds the setup and OnHide the cleanup for
 * either route. Opening starts on the buy tab; after that the check state of the radio buttons
 * decides through ApplyTabs which panel is visible.
 */
#include "DlgSaleAgent.h"

#include <cstring>

#include "CharSelRecords.h"
#include "DialogFactory.h"
#include "Datalayer.h"
#include "DlgGuideSystem.h"
#include "DlgPackage.h"
#include "HUDButton.h"
#include "HUDPanel.h"
#include "HUDRadioButton.h"
#include "InlMsg.h"
#include "PlayerStatus.h"
#include "PnlSaleAgentMine.h"
#include "PnlSaleAgentOther.h"
#include "SystemMessage.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kSaleAgentEventClick = 107;
constexpr int32_t kSaleAgentEventRadio = 109;
constexpr const char* kSaleAgentSource = "GuiInterfaces\\DlgSaleAgent";

// The constructor and the destructor both walk this list, so an event added here is registered and
// unregistered alike.
const uint32_t kSaleAgentEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_SALEAGENT_SHOW,
                                     INLMSG_SALEAGENT_SALE_RESULT};

template <typename T>
bool SaleAgentBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    // The cast gives null for a child of another control type as well as for a missing one, so
    // both cases are logged and fail the binding.
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kSaleAgentSource, line);
    return member != nullptr;
}

} // namespace

void ReadSaleAgentResult(IMessageReader* reader, SaleAgentResult& out)
{
    if (!reader)
        return;
    // The reads follow the order of the payload; a skipped or swapped one, or a wrong width, would
    // shift every field after it.
    out.kind = reader->ReadBits(32);
    out.result = reader->ReadBits(32);
    out.code = reader->ReadBits(32);
    out.value = reader->ReadBits64(64);
    out.value2 = reader->ReadBits(32);
    // At most 250 characters of key.
    reader->ReadString(out.key, 251);
    out.key[sizeof(out.key) - 1] = 0;
}

DlgSaleAgent::DlgSaleAgent() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgSaleAgent, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kSaleAgentEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgSaleAgent::OnEvent));
}

DlgSaleAgent::~DlgSaleAgent()
{
    // Cleared only while it still points here, so destroying one instance can't unset the pointer
    // of another.
    if (g_pDlgSaleAgent == this)
        g_pDlgSaleAgent = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kSaleAgentEvents)
            events->Unregister(eventId, this);
}

int DlgSaleAgent::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // A panel whose layout fails is removed again, and fails the dialog.
    m_pMine = LoadPanelUi<PnlSaleAgentMine>("DlgSaleAgent_Sale.xml", this);
    // Both panels are required, and the buy panel is not attempted once the sale panel has failed.
    if (!m_pMine)
        return 0;
    m_pOther = LoadPanelUi<PnlSaleAgentOther>("DlgSaleAgent_Buy.xml", this);
    return m_pOther ? 1 : 0;
}

int DlgSaleAgent::OnInitDialog()
{
    // The chain stops at the first control that fails, so the handlers below are attached only
    // when all four pointers are set.
    if (!SaleAgentBind(this, m_pRbtnBuy, "DlgSaleAgent_RadioButton_Buy", "m_pRbtnBuy", __LINE__) ||
        !SaleAgentBind(this, m_pRbtnSale, "DlgSaleAgent_RadioButton_Sale", "m_pRbtnSale", __LINE__) ||
        !SaleAgentBind(this, m_pBtnHelp, "DlgSaleAgent_Button_Help", "m_pBtnHelp", __LINE__) ||
        !SaleAgentBind(this, m_pBtnClose, "DlgSaleAgent_Button_Close", "m_pBtnClose", __LINE__))
        return 0;
    m_pRbtnBuy->AddEventHandler(this, kSaleAgentEventRadio, [this](CHUDMessage*) { ApplyTabs(); });
    m_pRbtnSale->AddEventHandler(this, kSaleAgentEventRadio, [this](CHUDMessage*) { ApplyTabs(); });
    m_pBtnHelp->AddEventHandler(this, kSaleAgentEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kSaleAgentEventClick, [this](CHUDMessage*) { Show(false); });
    return 1;
}

void DlgSaleAgent::ApplyTabs()
{
    // Each panel follows its own button: with Sale checked and Buy unchecked, the buy panel is
    // hidden and the sale panel shown.
    if (m_pOther && m_pRbtnBuy)
        m_pOther->Show(m_pRbtnBuy->GetCheck() != 0);
    if (m_pMine && m_pRbtnSale)
        m_pMine->Show(m_pRbtnSale->GetCheck() != 0);
}

void DlgSaleAgent::ShowHelp()
{
    // The topic comes from the HelpID property of a visible child panel, so help follows the open
    // tab; without such a panel or property nothing opens.
    CHUDWindow* page = FindChildIf(
        [](CHUDWindow* window, void*) { return dynamic_cast<CHUDPanel*>(window) && window->IsVisible(); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgSaleAgent::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
    if (g_pDlgPackage)
        g_pDlgPackage->Show(true);
    if (m_pRbtnBuy)
        m_pRbtnBuy->SetCheck(1);
    // The panels are set directly, so the opening state does not depend on SetCheck raising the
    // radio event.
    if (m_pOther) {
        m_pOther->Show(true);
        m_pOther->Reset();
    }
    if (m_pMine) {
        m_pMine->Show(false);
        m_pMine->ResetForOpening();
    }
}

void DlgSaleAgent::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
    // Done on hiding, so an item still locked for sale is let go however the window was closed.
    // The package window opened by OnShow is left as it is.
    if (m_pMine)
        m_pMine->ReleaseLockedItem();
    SendGUIControl(2, kGuiControlId);
}

uint32_t DlgSaleAgent::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        if (m_pOther)
            m_pOther->Show(true);
        break;
    case INLMSG_SALEAGENT_SHOW: {
        // Without a reader the value counts as 0, which hides the window.
        const uint32_t value = reader ? reader->ReadBits(32) : 0;
        Show(value != 0);
        break;
    }
    case INLMSG_SALEAGENT_SALE_RESULT: {
        SaleAgentResult result;
        ReadSaleAgentResult(reader, result);
        // Only a result of 0 brings up a message; code 3, for example, shows id 16200 + 3 = 16203.
        if (result.result == 0)
            CSystemMessage::GetInstance()->ShowById(kResultMessageBase + result.code);
        break;
    }
    default: break;
    }
    return 1;
}
