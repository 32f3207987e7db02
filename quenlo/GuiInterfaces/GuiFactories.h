// The client's own rows of the control factory table: the slot, the map,
// the rich edit box, the rich label and the model picture, registered after
// the toolkit's built-in classes in the client's order.
#pragma once

#include "HUDControlFactories.h"

class CHUDFactoryMgr;

// "HUDSlot", "HUDMap", "HUDRichEditBox", "HUDRichLabel", "HUDModelPicture",
// "HUDTrumpCard"; ends with a null tag.
extern const HUDFactoryRow kGuiFactoryRows[];
// Appends one table factory per row, then the talisman item cell's
// ("HUDTrumpItem").
void RegisterGuiFactories(CHUDFactoryMgr& registry);
