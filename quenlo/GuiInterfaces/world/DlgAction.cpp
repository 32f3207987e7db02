/*
 * Frames the action slot panel in a dialog and forwards the calls of other windows to it. The
 * constructor claims the global pointer and registers for two player events; the buttons and the
 * panel are there only once OnInitDialog has run, so the forwarding methods test the panel first.
 * Showing and hiding are mirrored in the shortcut function panel, and a login hides the window.
 */
#include "DlgAction.h"

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "InlMsg.h"
#include "PanelAction.h"
#include "PanelShortcutFunc.h"
#include "SlotObject.h"

namespace {

constexpr int32_t kActionEventClick = 107;
constexpr int32_t kActionKeyEscape = 27;

const uint32_t kActionEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT};

} // namespace

DlgAction::DlgAction() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgAction, this);
    Datalayer* events = Datalayer::GetInstance();
    // The destructor unregisters from the same table, so an event added there is covered on both
    // sides.
    for (uint32_t eventId : kActionEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgAction::OnGameEvent));
}

DlgAction::~DlgAction()
{
    // Cleared only while it still points here, so the claim of another instance survives.
    if (g_pDlgAction == this)
        g_pDlgAction = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kActionEvents)
            events->Unregister(eventId, this);
}

int DlgAction::OnInitDialog()
{
    m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgAction_BtnHelp"));
    // A control of the wrong class fails the cast and is reported like a missing one; the setup
    // stops there.
    if (!m_pBtnHelp) {
        LogLoadControlFailed("m_pBtnHelp", "DlgAction", __LINE__);
        return 0;
    }
    m_pBtnHelp->AddEventHandler(this, kActionEventClick, [this](CHUDMessage*) { OnHelp(); });
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgAction_BtnClose"));
    if (!m_pBtnClose) {
        LogLoadControlFailed("m_pBtnClose", "DlgAction", __LINE__);
        return 0;
    }
    m_pBtnClose->AddEventHandler(this, kActionEventClick, [this](CHUDMessage*) { Show(false); });
    m_pPanel = LoadPanelUi<PanelAction>("DlgAction_pnl.xml", this);
    // Without the slot panel the whole dialog counts as failed.
    return m_pPanel ? 1 : 0;
}

void DlgAction::OnHelp()
{
    int32_t topic = 0;
    // A layout without the "HelpID" property makes the button do nothing.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgAction::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kActionKeyEscape) {
        Show(false);
        // Records this window as the one that took the key; the container does not get to see
        // Escape.
        message->m_pHandler = this;
        return;
    }
    CHUDContainer::OnKeyDown(message);
}

void DlgAction::OnShow()
{
    CHUDDialog::OnShow();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutFuncAction, true);
}

void DlgAction::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutFuncAction, false);
}

CSlotObject* DlgAction::FindActionObject(uint32_t actionId)
{
    return m_pPanel ? m_pPanel->FindActionObject(actionId) : nullptr;
}

void DlgAction::ExecuteAction(const ActionTemplate* action)
{
    if (m_pPanel)
        m_pPanel->ExecuteAction(action);
}

void DlgAction::SetActionIcon(int32_t iconId)
{
    if (CSlotObject* object = FindActionObject(kShortcutFuncAction))
        object->SetIcon(iconId);
}

uint32_t DlgAction::OnGameEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        Show(false);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        return 1;
    default:
        return 0;
    }
}
