// The talisman charging shared by the talisman and item windows: the level
// a charge mode aims at, the experience still missing, the mutation level,
// a talisman's templates, the best charge item in the bag, and the two
// charge actions with their confirmation boxes and requests. Main thread.
#pragma once

#include <cstdint>

#include "SlotRecords.h"
#include "TalismanTemplate.h"

struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;

// 40 for modes 0 and 2, 50 for mode 1, 0 for any other mode.
int32_t GetTalismanChargeTarget(int32_t mode);
// The experience the talisman still needs for the level: 0 when it is
// there already; -1 for a null record or a missing level row.
int32_t GetTalismanExpToLevel(const TrumpDetail* talisman, int32_t level);
// The level its mutation experience reaches past level 40; 0 without
// mutations or level rows.
int32_t GetTalismanMutationLevel(const TrumpDetail* talisman);
// The bag's charge item (type 19) of the greatest charge value, its slot
// in outSlot; null when there is none.
const ItemImage* FindBestChargeItem(int32_t* outSlot);
// True when handled (a box shown or the request sent).
bool ChargeTalismanFromPool(const ItemImage* talisman, int32_t mode);
bool ChargeTalismanFromItem(const ItemImage* talisman, int32_t mode);
