/*
 * Moves seven check boxes between an option store and the display over heads. Load fills the boxes
 * from a store, Save copies them into the account's store, and Apply hands them to the plate
 * manager and the middle prompt. These are separate steps: loading does not apply, and applying
 * does not save. The HP box is a master switch for the two HP boxes below it.
 */
#include "PanelSysOptGameHead.h"

#include "DialogFactory.h"
#include "GameOptionStore.h"
#include "HUDCheckBox.h"
#include "HeadGUIMgr.h"
#include "PanelSystOptVideoDisplay.h"
#include "SystemOptionPages.h"
#include "DlgMiddlePromptState.h"

using sysopt::IsChecked;

PanelSysOptGameHead::PanelSysOptGameHead(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSysOptGameHead, this);
}

PanelSysOptGameHead::~PanelSysOptGameHead()
{
    if (g_pPanelSysOptGameHead == this)
        g_pPanelSysOptGameHead = nullptr;
}

int PanelSysOptGameHead::OnInitPanel()
{
    const sysopt::CheckBoxBind binds[] = {
        {&m_pChkSelf, "DlgSystOpt_Game_OverHead_ChkSelf", "m_ui.m_pChkSelf", __LINE__},
        {&m_pChkOtherPlayers, "DlgSystOpt_Game_OverHead_ChkOtherPlayers", "m_ui.m_pChkOtherPlayers", __LINE__},
        {&m_pChkNPC, "DlgSystOpt_Game_OverHead_ChkNPC", "m_ui.m_pChkNPC", __LINE__},
        {&m_pChkDropItem, "DlgSystOpt_Game_OverHead_ChkDropItem", "m_ui.m_pChkDropItem", __LINE__},
        {&m_pChkHP, "DlgSystOpt_Game_OverHead_ChkHP", "m_ui.m_pChkHP", __LINE__},
        {&m_pChkPlayerHP, "DlgSystOpt_Game_OverHead_ChkPlayerHP", "m_ui.m_pChkPlayerHP", __LINE__},
        {&m_pChkNPCHP, "DlgSystOpt_Game_OverHead_ChkNPCHP", "m_ui.m_pChkNPCHP", __LINE__},
    };
    // Returning here before the handler is added keeps UpdateHPBoxes from running on boxes that
    // were not bound.
    if (!sysopt::BindCheckBoxes(this, binds, "GuiInterfaces/PanelSysOptGameHead"))
        return 0;
    m_pChkHP->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) { UpdateHPBoxes(); });
    return 1;
}

void PanelSysOptGameHead::UpdateHPBoxes()
{
    const bool on = IsChecked(m_pChkHP);
    m_pChkPlayerHP->Enable(on);
    m_pChkNPCHP->Enable(on);
}

void PanelSysOptGameHead::Load(const GameOptionStore& store)
{
    // The last box in the bind table serves as the sign that binding has taken place; Save and
    // Apply test the same one.
    if (!m_pChkNPCHP)
        return;
    m_pChkSelf->SetCheck(store.m_nShowSelf != 0);
    m_pChkOtherPlayers->SetCheck(store.m_nShowOtherPlayer != 0);
    m_pChkNPC->SetCheck(store.m_nShowNpc != 0);
    m_pChkDropItem->SetCheck(store.m_nShowItem != 0);
    // Bit 0 is the master switch, bit 1 the players' bars and bit 2 the NPCs' bars. With bits 0
    // and 2 set, only NPC bars show; with bits 1 and 2 but not 0, both lower boxes are ticked but
    // disabled and no bars show.
    m_pChkHP->SetCheck(store.GetHPBit(0));
    m_pChkPlayerHP->SetCheck(store.GetHPBit(1));
    m_pChkNPCHP->SetCheck(store.GetHPBit(2));
    // Called directly so that the lower boxes match the master even if setting it raised no state
    // event.
    UpdateHPBoxes();
}

void PanelSysOptGameHead::LoadDefaults()
{
    Load(g_DefGameOptionStore);
}

void PanelSysOptGameHead::Save()
{
    if (!m_pChkNPCHP)
        return;
    GameOptionStore& store = g_GameOptionStore;
    store.m_nShowSelf = IsChecked(m_pChkSelf);
    store.m_nShowOtherPlayer = IsChecked(m_pChkOtherPlayers);
    store.m_nShowNpc = IsChecked(m_pChkNPC);
    store.m_nShowItem = IsChecked(m_pChkDropItem);
    // The sub-boxes keep their states while the HP box disables them.
    store.SetHPBit(0, IsChecked(m_pChkHP));
    store.SetHPBit(1, IsChecked(m_pChkPlayerHP));
    store.SetHPBit(2, IsChecked(m_pChkNPCHP));
}

void PanelSysOptGameHead::Apply()
{
    if (!m_pChkNPCHP)
        return;
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    if (plates) {
        plates->SetOption(HeadGUIMgr::HEAD_SHOW_SELF, IsChecked(m_pChkSelf));
        plates->SetOption(HeadGUIMgr::HEAD_SHOW_OTHERPLAYERS, IsChecked(m_pChkOtherPlayers));
        plates->SetOption(HeadGUIMgr::HEAD_SHOW_DROPITEM, IsChecked(m_pChkDropItem));
        plates->SetOption(HeadGUIMgr::HEAD_SHOW_NPC, IsChecked(m_pChkNPC));
        // The master is combined with each lower box here because a disabled box can still be
        // ticked: HP off with player HP ticked gives false.
        const bool bars = IsChecked(m_pChkHP);
        plates->m_bShowPlayerHP = bars && IsChecked(m_pChkPlayerHP);
        plates->m_bShowNpcHP = bars && IsChecked(m_pChkNPCHP);
    }
    // The prompt follows the other-players box only while the video display page exists and
    // reports no model shown. Mode 1 goes with a ticked box, mode 2 with an empty one.
    if (g_pPanelSystOptVideoDisplay && !g_pPanelSystOptVideoDisplay->AnyModelShown())
        SetMiddlePromptHideMode(IsChecked(m_pChkOtherPlayers) ? 1 : 2);
}

bool PanelSysOptGameHead::IsOtherPlayersChecked() const
{
    return IsChecked(m_pChkOtherPlayers);
}

void PanelSysOptGameHead::SetOtherPlayers(bool shown)
{
    if (!m_pChkOtherPlayers)
        return;
    m_pChkOtherPlayers->SetCheck(shown ? 1 : 0);
    // Apply pushes all the boxes, so unsaved changes in the others take effect too. The store
    // keeps its old value until Save.
    Apply();
}
