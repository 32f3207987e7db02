/*
 * Links five check boxes for invitations and chat bubbles to an option store and to the systems
 * that obey them. Load and Save copy between boxes and store, and Apply passes the boxes to the
 * plate manager, the invitation manager and the team bubbles. Two handlers set up in OnInitPanel
 * keep the opposite team-invitation boxes from both being ticked by the player.
 */
#include "PanelSysOptGameSocial.h"

#include "DialogFactory.h"
#include "GameOptionStore.h"
#include "HUDCheckBox.h"
#include "HeadGUIMgr.h"
#include "InviteMgr.h"
#include "SystemOptionPages.h"
#include "TeamGuiProxy.h"

using sysopt::IsChecked;

PanelSysOptGameSocial::PanelSysOptGameSocial(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSysOptGameSocial, this);
}

PanelSysOptGameSocial::~PanelSysOptGameSocial()
{
    if (g_pPanelSysOptGameSocial == this)
        g_pPanelSysOptGameSocial = nullptr;
}

int PanelSysOptGameSocial::OnInitPanel()
{
    const sysopt::CheckBoxBind binds[] = {
        {&m_pChkRejectTrade, "DlgSystOpt_Game_Social_ChkRejectTradeInvite", "m_ui.m_pChkRejectTrade", __LINE__},
        {&m_pChkRejectTeam, "DlgSystOpt_Game_Social_ChkRejectTeamInvite", "m_ui.m_pChkRejectTeam", __LINE__},
        {&m_pChkAutoAcceptTeam, "DlgSystOpt_Game_Social_ChkAutoAcceptTeamInvite", "m_ui.m_pChkAutoAcceptTeam",
         __LINE__},
        {&m_pChkBubble, "DlgSystOpt_Game_Social_ChkBubble", "m_ui.m_pChkBubble", __LINE__},
        {&m_pChkTeamBubble, "DlgSystOpt_Game_Social_ChkTeamBuddle", "m_ui.m_pChkTeamBubble", __LINE__},
    };
    if (!sysopt::BindCheckBoxes(this, binds, "GuiInterfaces/PanelSysOptGameSocial"))
        return 0;
    // Refusing and accepting team invitations exclude each other.
    m_pChkRejectTeam->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) {
        // Only ticking acts on the other box, so both may be empty and invitations are then
        // neither refused nor accepted automatically. Clearing the other box cannot bounce back,
        // since its handler finds it unticked and does nothing.
        if (IsChecked(m_pChkRejectTeam))
            m_pChkAutoAcceptTeam->SetCheck(0);
    });
    m_pChkAutoAcceptTeam->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) {
        if (IsChecked(m_pChkAutoAcceptTeam))
            m_pChkRejectTeam->SetCheck(0);
    });
    return 1;
}

void PanelSysOptGameSocial::Load(const GameOptionStore& store)
{
    // Until the boxes are bound there is nothing to fill; the last one in the bind table is tested
    // for all.
    if (!m_pChkTeamBubble)
        return;
    m_pChkRejectTrade->SetCheck(store.m_nRejectTrade != 0);
    m_pChkRejectTeam->SetCheck(store.m_nRejectTeam != 0);
    // A store without an auto-accept value leaves the box as it is, so a missing setting is not
    // mistaken for off.
    if (store.m_bAutoAcceptPresent)
        m_pChkAutoAcceptTeam->SetCheck(store.m_nAutoAcceptTeam != 0);
    m_pChkBubble->SetCheck(store.m_nShowChatBubble != 0);
    m_pChkTeamBubble->SetCheck(store.m_nShowTeamBubble != 0);
}

void PanelSysOptGameSocial::LoadDefaults()
{
    Load(g_DefGameOptionStore);
}

void PanelSysOptGameSocial::Save()
{
    if (!m_pChkTeamBubble)
        return;
    GameOptionStore& store = g_GameOptionStore;
    // The boxes are copied into the account's store in memory; PanelSysOptGame::Save writes that
    // store out afterwards.
    store.m_nRejectTrade = IsChecked(m_pChkRejectTrade);
    store.m_nRejectTeam = IsChecked(m_pChkRejectTeam);
    store.m_nAutoAcceptTeam = IsChecked(m_pChkAutoAcceptTeam);
    store.m_nShowChatBubble = IsChecked(m_pChkBubble);
    store.m_nShowTeamBubble = IsChecked(m_pChkTeamBubble);
}

void PanelSysOptGameSocial::Apply()
{
    if (!m_pChkTeamBubble)
        return;
    // Without a plate manager only the bubble flag is skipped; the invitation options and team
    // bubbles below are still set.
    if (HeadGUIMgr* plates = HeadGUIMgr::GetInstance())
        plates->m_bShowBubble = IsChecked(m_pChkBubble);
    // The order here is team, trade, auto-accept, while Save handles trade first. Swapped
    // arguments would still compile.
    CInviteMgr::GetInstance()->SetOptions(IsChecked(m_pChkRejectTeam), IsChecked(m_pChkRejectTrade),
                                          IsChecked(m_pChkAutoAcceptTeam));
    SetTeamBubbles(IsChecked(m_pChkTeamBubble));
}
