// The partner window's property tab: a container of the partner state panel
// and the refining furnace panel, side by side, each from its own layout.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDSlot;
class PnlFellowRefining;
class PnlFellowRefiningPet;

namespace fellow_panels {
// The load steps of a partner panel made as a child of any container: its
// layout, then its shown (105) and hidden (106) events handed to the HUD
// interface. A panel whose layout fails is deleted from the parent (false).
bool FinishChildPanel(CHUDPanel* panel, const char* layout, CHUDContainer* parent);
} // namespace fellow_panels

// The new panel of the class, a child of the parent, or null.
template <typename T>
T* LoadChildPanel(const char* layout, CHUDContainer* parent)
{
    if (!parent)
        return nullptr;
    T* panel = new T(parent);
    return fellow_panels::FinishChildPanel(panel, layout, parent) ? panel : nullptr;
}

class PnlFellowRefiningCnt : public CHUDPanel {
public:
    explicit PnlFellowRefiningCnt(CHUDContainer* parent);
    int OnCreate() override;
    void OnPanelShow() override;

    // The furnace panel's item slot holding the item, or null.
    CHUDSlot* FindItemSlot(uint32_t itemId) const;

    PnlFellowRefiningPet* GetStatePanel() const { return m_ui.m_pPnlPet; }
    PnlFellowRefining* GetFurnacePanel() const { return m_ui.m_pPnlRefining; }

private:
    struct {
        PnlFellowRefiningPet* m_pPnlPet = nullptr;
        PnlFellowRefining* m_pPnlRefining = nullptr;
    } m_ui;
};
