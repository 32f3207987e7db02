/*
 * Handles five check boxes that draw on two stores: four belong to the game options and the
 * prompt-guide box to the show-guide store. Load covers the first four, while LoadDefaults and
 * SyncShowGuideBox also reach the guide box. Save writes to both stores in memory, and Apply
 * passes the boxes to the dialogs and the guide system.
 */
#include "PanelSysOptGameOthers.h"

#include "DialogFactory.h"
#include "DlgCharHead.h"
#include "DlgEquipCompare.h"
#include "DlgShortcutBar.h"
#include "DlgTrumpShortcutBar.h"
#include "GameOptionStore.h"
#include "GuideSystem.h"
#include "HUDCheckBox.h"
#include "SystemOptionPages.h"

using sysopt::IsChecked;

PanelSysOptGameOthers::PanelSysOptGameOthers(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSysOptGameOthers, this);
}

PanelSysOptGameOthers::~PanelSysOptGameOthers()
{
    if (g_pPanelSysOptGameOthers == this)
        g_pPanelSysOptGameOthers = nullptr;
}

int PanelSysOptGameOthers::OnInitPanel()
{
    const sysopt::CheckBoxBind binds[] = {
        {&m_pChkShowHMValue, "DlgSystOpt_Game_Others_ChkShowHMValue", "m_ui.m_pChkShowHMValue", __LINE__},
        {&m_pChkScBarLookOn, "DlgSystOpt_Game_Others_ChkScBarLookOn", "m_ui.m_pChkScBarLookOn", __LINE__},
        {&m_pChkPromptGuide, "DlgSystOpt_Game_Others_ChkPromptGuide", "m_ui.m_pChkPromptGuide", __LINE__},
        {&m_pChkShowNewEquip, "DlgSystOpt_Game_Others_ChkShowPower", "m_ui.m_pChkShowNewEquip", __LINE__},
        {&m_pChkAutoActiveXP, "DlgSystOpt_Game_Others_Chk", "m_ui.m_pChkAutoActiveXP", __LINE__},
    };
    return sysopt::BindCheckBoxes(this, binds, "GuiInterfaces/PanelSysOptGameOthers") ? 1 : 0;
}

void PanelSysOptGameOthers::Load(const GameOptionStore& store)
{
    // The last box in the bind table stands for a finished binding, as it does in Save and Apply.
    if (!m_pChkAutoActiveXP)
        return;
    m_pChkShowHMValue->SetCheck(store.m_nShowHPMP != 0);
    m_pChkScBarLookOn->SetCheck(store.m_nLockShortcut != 0);
    // This box is backed by m_nShowPower, although the member is named for new equipment. Save has
    // to use the same pair.
    m_pChkShowNewEquip->SetCheck(store.m_nShowPower != 0);
    m_pChkAutoActiveXP->SetCheck(store.m_nAutoActiveXP != 0);
}

void PanelSysOptGameOthers::LoadDefaults()
{
    Load(g_DefGameOptionStore);
    // Load skips this box, and its early return does not end this method, so the box needs its own
    // null test.
    if (m_pChkPromptGuide)
        m_pChkPromptGuide->SetCheck(g_DefShowGuideStore.m_nShowGuide != 0);
}

void PanelSysOptGameOthers::Save()
{
    if (!m_pChkAutoActiveXP)
        return;
    GameOptionStore& store = g_GameOptionStore;
    store.m_nShowHPMP = IsChecked(m_pChkShowHMValue);
    store.m_nLockShortcut = IsChecked(m_pChkScBarLookOn);
    store.m_nShowPower = IsChecked(m_pChkShowNewEquip);
    store.m_nAutoActiveXP = IsChecked(m_pChkAutoActiveXP);
    // This value goes to a different store from the four above, so saving one store to its profile
    // does not cover the other.
    g_ShowGuideStore.m_nShowGuide = IsChecked(m_pChkPromptGuide);
}

void PanelSysOptGameOthers::Apply()
{
    if (!m_pChkAutoActiveXP)
        return;
    // A dialog that does not exist is skipped and gets the option only from an Apply made after it
    // appears.
    if (g_pDlgCharHead)
        g_pDlgCharHead->ShowHpMpValues(IsChecked(m_pChkShowHMValue));
    if (g_pDlgEquipCompare)
        g_pDlgEquipCompare->SetEnabled(IsChecked(m_pChkShowNewEquip));
    if (g_pDlgTrumpShortcutBar)
        g_pDlgTrumpShortcutBar->SetXpSpellOption(IsChecked(m_pChkAutoActiveXP) ? 1 : 0);
    // The sense is reversed: a ticked lock box makes the slots not draggable.
    if (g_pDlgShortcutBar)
        g_pDlgShortcutBar->SetSlotsDraggable(!IsChecked(m_pChkScBarLookOn));
    CGuideSystem::GetInstance()->SetEnabled(IsChecked(m_pChkPromptGuide));
}

void PanelSysOptGameOthers::SyncShowGuideBox()
{
    // The method is static, so it finds the panel through the global. Only the box changes; the
    // guide system learns of it in Apply.
    if (g_pPanelSysOptGameOthers && g_pPanelSysOptGameOthers->m_pChkPromptGuide)
        g_pPanelSysOptGameOthers->m_pChkPromptGuide->SetCheck(g_ShowGuideStore.m_nShowGuide != 0);
}
