/*
 * Builds the property tab by loading two child panels from their layouts, the state panel first,
 * and stops with 0 at the first that fails. Showing the tab is passed on to the children that are
 * visible, and item slot searches go to the furnace panel alone.
 */
#include "PnlFellowRefiningCnt.h"

#include "CharSelRecords.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "PnlFellowRefining.h"
#include "PnlFellowRefiningPet.h"

namespace fellow_panels {

bool FinishChildPanel(CHUDPanel* panel, const char* layout, CHUDContainer* parent)
{
    if (!GetFactoryMgr()->LoadPanelLayout(panel, layout)) {
        // The pointer must not be used after this; LoadChildPanel turns the false into null for
        // its caller.
        parent->DeleteChild(panel);
        return false;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    // Both handlers keep a raw pointer to the HUD interface, so it must outlive them.
    panel->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    panel->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    return true;
}

} // namespace fellow_panels

PnlFellowRefiningCnt::PnlFellowRefiningCnt(CHUDContainer* parent) : CHUDPanel(parent) {}

int PnlFellowRefiningCnt::OnCreate()
{
    if (!CHUDPanel::OnCreate())
        return 0;
    m_ui.m_pPnlPet = LoadChildPanel<PnlFellowRefiningPet>("DlgFellow_Property_State.xml", this);
    if (!m_ui.m_pPnlPet) {
        LogLoadControlFailed("m_ui.m_pPnlPet", "GuiInterfaces\\PnlFellowRefiningCnt", __LINE__);
        return 0;
    }
    m_ui.m_pPnlRefining = LoadChildPanel<PnlFellowRefining>("DlgFellow_Property_Make.xml", this);
    if (!m_ui.m_pPnlRefining) {
        LogLoadControlFailed("m_ui.m_pPnlRefining", "GuiInterfaces\\PnlFellowRefiningCnt", __LINE__);
        return 0;
    }
    return 1;
}

void PnlFellowRefiningCnt::OnPanelShow()
{
    // Hidden children are skipped, so they do not reload their data; the container's own show step
    // runs last.
    if (m_ui.m_pPnlRefining && m_ui.m_pPnlRefining->IsVisible())
        m_ui.m_pPnlRefining->OnPanelShow();
    if (m_ui.m_pPnlPet && m_ui.m_pPnlPet->IsVisible())
        m_ui.m_pPnlPet->OnPanelShow();
    CHUDPanel::OnPanelShow();
}

CHUDSlot* PnlFellowRefiningCnt::FindItemSlot(uint32_t itemId) const
{
    return m_ui.m_pPnlRefining ? m_ui.m_pPnlRefining->FindItemSlot(itemId) : nullptr;
}
