/*
 * Keeps three integer states and turns each into the visibility of a label that OnInitDialog finds
 * by name. The path label depends on two of them, so SetAutoPath and SetAutoFight both work it out
 * again, and the order of their calls does not matter.
 */
#include "DlgMiddlePromptState.h"

#include "DialogFactory.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"

DlgMiddlePromptState::DlgMiddlePromptState() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMiddlePromptState, this);
}

DlgMiddlePromptState::~DlgMiddlePromptState()
{
    if (g_pDlgMiddlePromptState == this)
        g_pDlgMiddlePromptState = nullptr;
}

int DlgMiddlePromptState::OnInitDialog()
{
    m_pLblAutoPath = dynamic_cast<CHUDLabel*>(FindChildByName("DlgMiddlePromptState_AutoPathLabel"));
    m_pLblAutoFight = dynamic_cast<CHUDLabel*>(FindChildByName("DlgMiddlePromptState_AutoFightLabel"));
    m_pLblHidePlayers = dynamic_cast<CHUDLabel*>(FindChildByName("DlgMiddlePromptState_HidePlayersLabel"));
    // A label that is found but is of another class counts as missing, and the result is then 0.
    return m_pLblAutoPath && m_pLblAutoFight && m_pLblHidePlayers ? 1 : 0;
}

void DlgMiddlePromptState::SetAutoPath(int32_t flag)
{
    // Stored even while the label stays hidden, so SetAutoFight can bring it back.
    m_nAutoPath = flag;
    if (m_pLblAutoPath)
        m_pLblAutoPath->Show(flag != 0 && m_nAutoFight == 0);
}

void DlgMiddlePromptState::SetAutoFight(int32_t flag)
{
    m_nAutoFight = flag;
    if (m_pLblAutoFight)
        m_pLblAutoFight->Show(flag != 0);
    // Fighting outranks walking: the path label waits until the fight ends.
    if (m_pLblAutoPath)
        m_pLblAutoPath->Show(flag == 0 && m_nAutoPath != 0);
}

void DlgMiddlePromptState::SetHideMode(int32_t mode)
{
    m_nHideMode = mode;
    if (!m_pLblHidePlayers)
        return;
    // A mode other than 0, 1 or 2 shows the label with the caption it had before.
    m_pLblHidePlayers->Show(false);
    if (mode == 0)
        return;
    m_pLblHidePlayers->Show(true);
    if (mode == 1)
        m_pLblHidePlayers->SetCaption(GetHUDString("IDS_PLAYER_VIS_STATE_HIDE_MODEL"));
    else if (mode == 2)
        m_pLblHidePlayers->SetCaption(GetHUDString("IDS_PLAYER_VIS_STATE_HIDE_MODEL_HUD"));
}

void SetMiddlePromptHideMode(int32_t mode)
{
    if (g_pDlgMiddlePromptState)
        g_pDlgMiddlePromptState->SetHideMode(mode);
}
