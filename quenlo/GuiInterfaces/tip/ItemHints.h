// The item tooltip builders, gathered for the tip writers, the chat item
// tips and the windows that show item tips.
#pragma once

#include <cstdint>
#include <string>

#include "DAOPartner.h"
#include "KyvText.h"

#include "ItemHint.h"
#include "FellowHint.h"
#include "ItemInstanceHint.h"
#include "MallGoodsHint.h"
#include "ShopGoodsHint.h"
#include "TalismanItemHint.h"
