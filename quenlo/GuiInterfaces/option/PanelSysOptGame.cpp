/*
 * Runs three sub-panels behind radio tabs and hands requests for defaults and saving on to them.
 * OnCreate makes the sub-panels, OnInitPanel looks up the tabs and the button, and either returns
 * 0 when something is missing. Both a tab's state event and Show end in SwitchSubPanel, where each
 * sub-panel follows its own radio button. Defaults go into the boxes only; the stores change in
 * Save.
 */
#include "PanelSysOptGame.h"

#include "DialogFactory.h"
#include "GameOptionStore.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDRadioButton.h"
#include "PanelSysOptGameHead.h"
#include "PanelSysOptGameOthers.h"
#include "PanelSysOptGameSocial.h"
#include "SystemOptionPages.h"

PanelSysOptGame::PanelSysOptGame(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSysOptGame, this);
}

PanelSysOptGame::~PanelSysOptGame()
{
    // The global may already belong to another instance, so it is cleared only if it still points
    // here.
    if (g_pPanelSysOptGame == this)
        g_pPanelSysOptGame = nullptr;
}

int PanelSysOptGame::OnCreate()
{
    m_pSocial = sysopt::CreatePage<PanelSysOptGameSocial>(this, "DlgSystOpt_Game_Social.xml");
    if (!m_pSocial)
        return 0;
    m_pHead = sysopt::CreatePage<PanelSysOptGameHead>(this, "DlgSystOpt_Game_OverHead.xml");
    if (!m_pHead)
        return 0;
    m_pOthers = sysopt::CreatePage<PanelSysOptGameOthers>(this, "DlgSystOpt_Game_Others.xml");
    return m_pOthers ? 1 : 0;
}

int PanelSysOptGame::OnInitPanel()
{
    m_pRadSocial = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgSystOpt_Game_RadSocial"));
    m_pRadHead = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgSystOpt_Game_RadHead"));
    m_pRadOther = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgSystOpt_Game_RadOther"));
    m_pBtnDefault = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystOpt_Game_BtnDefault"));
    if (!m_pRadSocial || !m_pRadHead || !m_pRadOther || !m_pBtnDefault)
        return 0;
    for (CHUDRadioButton* radio : {m_pRadSocial, m_pRadHead, m_pRadOther})
        radio->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) { SwitchSubPanel(); });
    m_pBtnDefault->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) {
        CHUDBoxOwner owner(this);
        const bool yes = sysopt::ConfirmDefaults("IDS_DLG_SYSTOPT_PAGE_BOXDEFAULT");
        // A yes counts only while owner.Shown() is true as well.
        if (!owner.Shown() || !yes)
            return;
        // The button resets the sub-panel on view and leaves the hidden ones alone, whereas
        // LoadDefaults resets all three.
        if (m_pSocial && m_pSocial->IsVisible())
            m_pSocial->LoadDefaults();
        if (m_pHead && m_pHead->IsVisible())
            m_pHead->LoadDefaults();
        if (m_pOthers && m_pOthers->IsVisible())
            m_pOthers->LoadDefaults();
    });
    return 1;
}

void PanelSysOptGame::Show(bool show)
{
    CHUDPanel::Show(show);
    if (!m_pSocial || !m_pHead || !m_pOthers || !m_pRadSocial)
        return;
    // This runs on hiding too, so the page goes back to its first tab either way. SwitchSubPanel
    // is called directly because the tab may already be checked.
    m_pRadSocial->SetCheck(1);
    SwitchSubPanel();
}

void PanelSysOptGame::SwitchSubPanel()
{
    if (m_pSocial)
        m_pSocial->Show(m_pRadSocial->GetCheck() != 0);
    if (m_pHead)
        m_pHead->Show(m_pRadHead->GetCheck() != 0);
    if (m_pOthers)
        m_pOthers->Show(m_pRadOther->GetCheck() != 0);
}

void PanelSysOptGame::LoadDefaults()
{
    if (m_pSocial)
        m_pSocial->LoadDefaults();
    if (m_pHead)
        m_pHead->LoadDefaults();
    if (m_pOthers)
        m_pOthers->LoadDefaults();
}

void PanelSysOptGame::Save()
{
    if (m_pSocial)
        m_pSocial->Save();
    if (m_pHead)
        m_pHead->Save();
    if (m_pOthers)
        m_pOthers->Save();
    // The sub-panels have only changed the stores in memory, so the stores must be saved after
    // them.
    g_ShowGuideStore.Save();
    g_GameOptionStore.Save();
}
