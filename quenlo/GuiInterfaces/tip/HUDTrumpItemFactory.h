// The layout factory of "HUDTrumpItem", the talisman item cell of the
// talisman synthesis window: a panel with a layout of its own.
#pragma once

#include "HUDControlFactory.h"

class CHUDTrumpItemFactory : public CHUDControlFactory {
public:
    // The tag is exactly "HUDTrumpItem".
    bool Accept(TiXmlElement* element) override;
    // The cell with its layout loaded and bound, or null (with a line in
    // the toolkit's debug output).
    CHUDWindow* Create(HUD_CONTROL_DESC& desc) override;
};
