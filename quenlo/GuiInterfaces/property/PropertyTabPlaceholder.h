// PLACEHOLDER for the property window's tabs still to be built (reputation,
// talisman, honour and noble tabs of the property window): a plain
// panel read from the tab's layout, so that the dialog's tabs switch and a
// failing layout fails the dialog as it will with the real tab.
#pragma once

#include "HUDDialog.h"
#include "HUDPanel.h"

class CPropertyTabPlaceholder : public CHUDPanel {
public:
    explicit CPropertyTabPlaceholder(CHUDDialog* parent) : CHUDPanel(parent) {}
};
