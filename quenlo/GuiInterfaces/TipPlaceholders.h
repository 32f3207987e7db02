// PLACEHOLDERS, under their real names, for what the tooltips and the chat
// item tips use of work built later: the partner windows' talent sums.
#pragma once

#include <cstdint>
#include <string>

#include "DAOPartner.h"
#include "KyvText.h"

// The item tooltip builders, which the tip writers build.
#include "ItemHint.h"
#include "FellowHint.h"
#include "ItemInstanceHint.h"
#include "MallGoodsHint.h"
#include "ShopGoodsHint.h"
#include "TalismanItemHint.h"

// PLACEHOLDER, replaced by the partner windows' talent sums ("Talisman and
// partner windows: ..."): the value after the local player's partner talents
// for the spell node and attribute kind; no partner talents here, so the
// base value.
inline float GetTalentModifiedValue(int32_t spellNode, int32_t attributeKind, float base)
{
    (void)spellNode;
    (void)attributeKind;
    return base;
}
