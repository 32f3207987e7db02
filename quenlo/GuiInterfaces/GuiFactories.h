// The client's own rows of the control factory table: the slot, the rich
// edit box and the rich label, registered after the toolkit's built-in
// classes in the client's order.
#pragma once

#include "HUDControlFactories.h"

class CHUDFactoryMgr;

// "HUDSlot", "HUDRichEditBox", "HUDRichLabel"; ends with a null tag.
extern const HUDFactoryRow kGuiFactoryRows[];
// Appends one table factory per row. The client's other layout classes
// ("HUDMap", "HUDModelPicture", "HUDTrumpCard", "HUDTrumpItem") take their
// places in that order when they exist.
void RegisterGuiFactories(CHUDFactoryMgr& registry);
