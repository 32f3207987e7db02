// The factory of the layout root "HUDPanel" (see HUDDialogFactory.h).
#pragma once

#include "HUDControlFactory.h"

class CHUDPanel;

class CHUDPanelFactory : public CHUDControlFactory {
public:
    bool Accept(TiXmlElement* element) override;
    CHUDWindow* Create(HUD_CONTROL_DESC& desc) override;
    int Load(HUD_CONTROL_DESC& desc, CHUDWindow* window) override;

private:
    static int Fill(HUD_CONTROL_DESC& desc, CHUDPanel* panel);
};
