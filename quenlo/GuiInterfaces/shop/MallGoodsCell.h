// The cell in which the mall windows, the direct mall and the placards show
// one mall offer (its item slot, name in its grade colour, price with the
// currency icon, discount badge, preview and select controls), and the
// plain functions they share to fill, clear and show such a cell, to find
// an offer by its goods id and to read a goods reply. No state of its own;
// main thread only, except ParseMallGoodsReply, which a worker may run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MallQueryManager.h"
#include "kyvwin.h"

class CHUDButton;
class CHUDLabel;
class CHUDPicture;
class CHUDRadioButton;
class CHUDSlot;
class CHUDWindow;

// Caller-owned; each control may be null and is then skipped.
struct MallGoodsCell {
    int32_t nGoodsId = 0;
    CHUDSlot* pSlot = nullptr;
    CHUDWindow* pAction = nullptr;  // the buy button
    CHUDWindow* pPreview = nullptr; // the try-on button
    CHUDLabel* pName = nullptr;
    CHUDLabel* pPrice = nullptr;
    CHUDPicture* pCurrencyIcon = nullptr;
    CHUDPicture* pDiscountBadge = nullptr;
    CHUDRadioButton* pSelect = nullptr;
};

// The badge sprite of a discount percentage.
constexpr const char* kMallDiscountSpriteFormat = "HUD\\Sprite\\MallSpr\\discount_%d.spr";

// Goods id 0, controls emptied, disabled, unchecked and their user values 0.
void ClearMallGoodsCell(MallGoodsCell& cell);
void ShowMallGoodsCell(MallGoodsCell& cell, bool visible);
// Fills the cell from the offer; returns its goods id. The slot object
// keeps a pointer to the record (its tooltip reads it): the record must
// stay in place until the cell is cleared or filled again.
int32_t FillMallGoodsCell(MallGoodsCell& cell, const MallGoods& goods);
// The price in the offer's currency; a currency without a text (10, 12 ...)
// leaves the label as it was.
void SetMallGoodsPriceText(CHUDLabel* label, const MallGoods& goods);
// The currency's icon; a currency without one hides the picture.
void SetMallCurrencyIcon(CHUDPicture* picture, int32_t coinType);
void SetMallDiscountSprite(CHUDPicture* picture, int32_t discount, bool discounted);
// Whether the try-on view can show the item: equipment of slots 0-5, 7, 8
// and 19, item type 11 without appraisal fee, item type 29.
bool CanPreviewMallItem(int32_t itemTemplateId);
// The first offer with the id, or null.
const MallGoods* FindMallGoods(const std::vector<MallGoods>& goods, int32_t goodsId);
MallGoods* FindMallGoods(std::vector<MallGoods>& goods, int32_t goodsId);
// Appends the rows of a goods reply to the list, holding the lock (when
// given) while it does; false, with the list untouched, when the reply does
// not parse or holds no "query". The list is not emptied first.
bool ParseMallGoodsReply(const std::string& reply, CRITICAL_SECTION* lock, std::vector<MallGoods>& goods);
