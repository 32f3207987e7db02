// A talisman item's templates. The talisman table is keyed by the talisman
// item's own template id: the talisman's record (TrumpDetail) names no
// template, so every window finds the talisman's template through its item.
#pragma once

#include "SlotRecords.h"

struct ItemTemplate;
struct TrumpTemplate;

// The talisman template of the item; null for no item or no such template.
const TrumpTemplate* GetTalismanTemplate(const ItemImage* talisman);
// The item template that the talisman template names (its name, icon and
// description); null when either is missing.
const ItemTemplate* GetTalismanItemTemplate(const ItemImage* talisman);
