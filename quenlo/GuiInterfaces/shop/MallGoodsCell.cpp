/*
 * Turns one mall offer into the look of a cell, and a cell back into an empty one. Filling passes
 * the record through helpers that set the price text, the currency icon, the discount badge and
 * the preview button; each can also be called alone. The goods id ends up in the cell and as the
 * user value of four of its controls, and the lookup functions lead from such an id back to the
 * record in the caller's list. That list grows through the reply reader, which parses first and
 * takes the lock just for the append.
 */
#include "MallGoodsCell.h"

#include <DataRecords.h>

#include "DataTemplate.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindow.h"
#include "HintBase.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "SlotObject.h"
#include "SpecPointers.h"

namespace {

// Gives null while g_pDataTemplate is not set, so each caller tests the result before reading a
// field.
const ItemTemplate* MallItemTemplate(int32_t templateId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(templateId)) : nullptr;
}

void ShowControl(CHUDWindow* window, bool visible)
{
    if (window)
        window->Show(visible);
}

void SetUserValue(CHUDWindow* window, int32_t value)
{
    if (window)
        window->SetWindowData(uint32_t(value));
}

} // namespace

// The currency icon and the discount badge are not touched here; ShowMallGoodsCell is what hides
// them along with the rest of the cell.
void ClearMallGoodsCell(MallGoodsCell& cell)
{
    cell.nGoodsId = 0;
    if (cell.pAction)
        cell.pAction->Enable(false);
    ShowControl(cell.pPreview, false);
    if (cell.pName)
        cell.pName->SetCaption(std::u16string());
    if (cell.pPrice)
        cell.pPrice->SetCaption(std::u16string());
    if (cell.pSlot) {
        cell.pSlot->SetObject(nullptr);
        cell.pSlot->Enable(false);
    }
    if (cell.pSelect) {
        cell.pSelect->Enable(false);
        cell.pSelect->SetCheck(0);
    }
    SetUserValue(cell.pSelect, 0);
    SetUserValue(cell.pSlot, 0);
    SetUserValue(cell.pAction, 0);
    SetUserValue(cell.pPreview, 0);
}

// When showing a cell, call this before FillMallGoodsCell: a Show(true) afterwards would bring
// back a preview button or currency icon that the fill has just hidden.
void ShowMallGoodsCell(MallGoodsCell& cell, bool visible)
{
    ShowControl(cell.pSlot, visible);
    ShowControl(cell.pName, visible);
    ShowControl(cell.pPrice, visible);
    ShowControl(cell.pAction, visible);
    ShowControl(cell.pPreview, visible);
    ShowControl(cell.pCurrencyIcon, visible);
    ShowControl(cell.pDiscountBadge, visible);
    ShowControl(cell.pSelect, visible);
}

int32_t FillMallGoodsCell(MallGoodsCell& cell, const MallGoods& goods)
{
    if (cell.pName) {
        // The template supplies just the colour. Without one the label keeps its former style,
        // while the name still comes from the offer itself.
        if (const ItemTemplate* item = MallItemTemplate(goods.nTemplateId))
            cell.pName->SetColorStyle(GetGradeColorStyle(item->iQuality));
        // strnlen stops at the end of the array, so a name that fills szName without a closing
        // zero is still read within its bounds.
        std::u16string name;
        MultiByteToWide(std::string(goods.szName, strnlen(goods.szName, sizeof(goods.szName))).c_str(), name, true);
        cell.pName->SetCaption(name);
    }
    if (cell.pAction)
        cell.pAction->Enable(true);
    if (cell.pSelect)
        cell.pSelect->Enable(true);
    // The preview test reads a template only for an offer that names one.
    ShowControl(cell.pPreview, goods.nPreviewItemId != 0 && CanPreviewMallItem(goods.nPreviewItemId));
    SetMallGoodsPriceText(cell.pPrice, goods);
    SetMallCurrencyIcon(cell.pCurrencyIcon, goods.nCoinType);
    if (cell.pSlot) {
        cell.pSlot->Enable(true);
        cell.pSlot->SetObject(CreateGoodsSlotObject(&goods));
    }
    SetMallDiscountSprite(cell.pDiscountBadge, goods.nDiscount, goods.bDiscount != 0);
    cell.nGoodsId = goods.nGoodsId;
    SetUserValue(cell.pSelect, goods.nGoodsId);
    SetUserValue(cell.pSlot, goods.nGoodsId);
    SetUserValue(cell.pAction, goods.nGoodsId);
    SetUserValue(cell.pPreview, goods.nGoodsId);
    return goods.nGoodsId;
}

void SetMallGoodsPriceText(CHUDLabel* label, const MallGoods& goods)
{
    if (!label)
        return;
    const int64_t amount = GetMallGoodsPrice(goods);
    const char* key = nullptr;
    // Types 1 to 4 and 11 are formatted as money by FormatCost, 5 to 8 put the amount into a text
    // from the string table, and 9 is a price paid in items.
    switch (goods.nCoinType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 11:
        label->SetCaption(FormatCost(goods.nCoinType, amount, 0));
        return;
    case 5:
        key = "IDS_HINT_REWARD_HONOR";
        break;
    case 6:
        key = "IDS_DLG_MISSION_CAMPCONT";
        break;
    case 7:
        key = "IDS_DLG_MISSION_GUILDCONT";
        break;
    case 8:
        key = "IDS_DLG_SOCIAL_DEVOTION";
        break;
    case 9: {
        // The amount names the item asked for.
        const ItemTemplate* item = MallItemTemplate(int32_t(amount));
        if (!item)
            return;
        // The amount is already used up as the template id, so the quantity comes from
        // nTokenCount: a count of 3 gives the item's name followed by " X 3".
        std::u16string name;
        MultiByteToWide(std::string(item->szName, strnlen(item->szName, sizeof(item->szName))).c_str(), name, false);
        std::u16string text;
        FormatW(text, u"%s X %d", name, goods.nTokenCount);
        label->SetCaption(text);
        return;
    }
    default:
        return;
    }
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), int32_t(amount));
    label->SetCaption(text);
}

void SetMallCurrencyIcon(CHUDPicture* picture, int32_t coinType)
{
    if (!picture)
        return;
    const int32_t style = GetCurrencyIconStyle(coinType);
    if (style == 0) {
        picture->Show(false);
        return;
    }
    // An earlier offer may have hidden the picture, so it is shown again before the style is set.
    picture->Show(true);
    picture->SetBGStyle(GetHUDRes()->GetBGStyle(style));
}

// Switches the sprite and not the picture window, so it works independently of ShowMallGoodsCell.
// A discount of 20 loads "HUD\Sprite\MallSpr\discount_20.spr".
void SetMallDiscountSprite(CHUDPicture* picture, int32_t discount, bool discounted)
{
    if (!picture)
        return;
    if (!discounted) {
        picture->ShowSprite(false);
        return;
    }
    std::string sprite;
    FormatA(sprite, kMallDiscountSpriteFormat, discount);
    picture->SetSprite(sprite.c_str());
    picture->SetSpriteLoop(true);
    picture->ShowSprite(true);
}

bool CanPreviewMallItem(int32_t itemTemplateId)
{
    const ItemTemplate* item = MallItemTemplate(itemTemplateId);
    if (!item)
        return false;
    switch (item->nItemType) {
    case 1:
        switch (item->iEquipSlot) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 19:
            return true;
        default:
            return false;
        }
    case 11:
        return item->iJudgeFee < 1;
    case 29:
        return true;
    default:
        return false;
    }
}

// The pointer leads into the vector and holds only until the list is next changed in a way that
// moves its rows.
const MallGoods* FindMallGoods(const std::vector<MallGoods>& goods, int32_t goodsId)
{
    for (const MallGoods& offer : goods)
        if (offer.nGoodsId == goodsId)
            return &offer;
    return nullptr;
}

MallGoods* FindMallGoods(std::vector<MallGoods>& goods, int32_t goodsId)
{
    for (MallGoods& offer : goods)
        if (offer.nGoodsId == goodsId)
            return &offer;
    return nullptr;
}

bool ParseMallGoodsReply(const std::string& reply, CRITICAL_SECTION* lock, std::vector<MallGoods>& goods)
{
    // Parsing goes into a local reply before the lock is taken, so another thread waits for the
    // append alone and a failed parse never reaches the list.
    MallGoodsReply read;
    if (!CMallGoodsParser().Parse(reply, read))
        return false;
    if (lock)
        Lock(lock);
    // Growing the vector can move its rows. Pointers taken earlier, from FindMallGoods or kept by
    // a slot object, must be fetched anew or the cells filled again.
    goods.insert(goods.end(), read.goods.begin(), read.goods.end());
    if (lock)
        Unlock(lock);
    return true;
}
