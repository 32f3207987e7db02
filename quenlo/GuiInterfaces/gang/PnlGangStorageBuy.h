// The buy tab of the gang storehouse: a shelf of 35 places with price
// fields and shelf buttons. It binds its controls; the buttons do nothing
// yet and the shelf is never filled.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDButton;

class PnlGangStorageBuy : public CHUDPanel {
public:
    static constexpr int32_t kPlaces = 35;
    static constexpr int32_t kButtons = 5;

    explicit PnlGangStorageBuy(CHUDContainer* parent) : CHUDPanel(parent) {}
    int OnInitPanel() override;

    CHUDButton* GetButton(int32_t i) const { return i >= 0 && i < kButtons ? m_pButtons[i] : nullptr; }

private:
    CHUDButton* m_pButtons[kButtons] = {};
    CHUDWindow* m_pPlaces[kPlaces] = {};
};
