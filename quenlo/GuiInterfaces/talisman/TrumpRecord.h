// How the talisman windows read a talisman record: the client's one view of
// it (SlotRecords.h).
#pragma once

#include "SlotRecords.h"

using TrumpRecord = TalismanView;
