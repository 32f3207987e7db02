/*
 * Shows the current shop's goods in a grid of 70 slots, page by page, and hosts two buy-back
 * entries. m_nPageOffset, the goods index of the first slot, ties the parts together: the page
 * buttons move it, Redraw adds the slot number to it to query the goods, and a click adds the two
 * again to open the buy box. Reset only empties the slots, so Redraw has to follow before goods
 * appear.
 */
#include "PnlShopGoods.h"

#include <cstdio>
#include <string>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "DataTemplate.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDSlot.h"
#include "ItemHelpers.h"
#include "PnlShopGetBackItem.h"
#include "ShopBuyGuiProxy.h"
#include "ShopManage.h"
#include "SlotObject.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kGoodsEventClick = 107;
constexpr uint32_t kGoodsSlotKind = 10;

IShop* GoodsShop()
{
    return g_pShopManage ? g_pShopManage->GetCurrentShop() : nullptr;
}

} // namespace

PnlShopGoods::PnlShopGoods(CHUDContainer* parent) : CHUDPanel(parent) {}

PnlShopGoods::~PnlShopGoods() = default;

int PnlShopGoods::OnInitPanel()
{
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            char name[64];
            std::snprintf(name, sizeof(name), "DlgNPCShop_Goods_Slot_%d_%d", int(row), int(column));
            auto* slot = dynamic_cast<CHUDSlot*>(FindChildByName(name));
            if (!slot)
                return 0;
            // Slots are numbered row by row: row 2, column 3 is slot 23. The handler captures this
            // number by value, because it outlives the loop.
            const int32_t index = row * kColumns + column;
            slot->SetSlotKind(int32_t(kGoodsSlotKind));
            slot->SetSlotIndex(index);
            SetSlotPlace(slot, kGoodsSlotKind, index);
            // Not dragged, but clicked: the slot stays active.
            slot->EnableDrag(false);
            slot->AddEventHandler(this, kSlotEventRightClick, [this, index](CHUDMessage*) { OnGoodsClick(index); });
            m_pSlots[index] = slot;
        }
    if (!(m_pBtnPageUp = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Goods_Button_PageUp"))) ||
        !(m_pBtnPageDown = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Goods_Button_PageDown"))) ||
        !(m_pLblPage = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCShop_Goods_Label_PageValue"))))
        return 0;
    for (int32_t i = 0; i < kBuyBackCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "DlgNPCShop_Goods_FrmGetBackGB_%d", int(i));
        // A missing frame needs no test here: CreateIn answers null for it, and the check below
        // fails the init.
        m_pBuyBack[i] = PnlShopGetBackItem::CreateIn(this, FindChildByName(name));
        if (!m_pBuyBack[i])
            return 0;
    }
    m_pBtnPageUp->AddEventHandler(this, kGoodsEventClick, [this](CHUDMessage*) { PageUp(); });
    m_pBtnPageDown->AddEventHandler(this, kGoodsEventClick, [this](CHUDMessage*) { PageDown(); });
    return 1;
}

bool PnlShopGoods::GoodsConditionsHold(const ShopGoodsRecord& goods)
{
    for (const ShopGoodsCondition& condition : goods.stGoods.stConditions) {
        // CheckGoodsRequirement answers 0 for a requirement that holds; the first other answer
        // decides.
        const GoodsRequirement requirement{int32_t(condition.nKind), condition.nValueA, condition.nValueB};
        if (CheckGoodsRequirement(requirement) != 0)
            return false;
    }
    return true;
}

void PnlShopGoods::Redraw()
{
    IShop* shop = GoodsShop();
    if (!shop)
        return;
    for (int32_t i = 0; i < kPageSize; ++i) {
        CHUDSlot* slot = m_pSlots[i];
        if (!slot)
            continue;
        // Clearing comes before the query, so slots past the last goods stay empty instead of
        // keeping the previous page's object.
        slot->SetObject(nullptr);
        const uint32_t index = m_nPageOffset + uint32_t(i);
        // QueryGoods takes a 16-bit index; without the bound, 65536 would wrap to 0 and show the
        // first goods again.
        const ShopGoodsRecord* goods = index <= 0xFFFF ? shop->QueryGoods(uint16_t(index)) : nullptr;
        if (!goods)
            continue;
        // Only a count above 0 is shown.
        const int32_t count = int32_t(goods->stGoods.nStock);
        slot->SetObject(CreateShopGoodsSlotObject(*goods, count > 0 ? ShopGoodsCountText(uint32_t(count)) : std::u16string()));
        UpdateSlotUsableState(slot, &goods->stItem);
        if (!GoodsConditionsHold(*goods))
            slot->AddObjectState(kSlotStateUnusable);
    }
}

void PnlShopGoods::Reset()
{
    m_nPageOffset = 0;
    UpdatePageLabel();
    for (CHUDSlot* slot : m_pSlots)
        if (slot)
            slot->SetObject(nullptr);
}

void PnlShopGoods::UpdatePageLabel()
{
    // Pages count from 1: an offset of 140 is 140 / 70 + 1, page 3.
    if (m_pLblPage)
        m_pLblPage->SetCaption(std::u16string(u"") + ShopGoodsCountText(m_nPageOffset / kPageSize + 1));
}

void PnlShopGoods::PageUp()
{
    if (m_nPageOffset == 0)
        return;
    // The offset moves only in whole pages, so any value above 0 is at least 70 and the
    // subtraction can't wrap.
    m_nPageOffset -= kPageSize;
    UpdatePageLabel();
    Redraw();
}

void PnlShopGoods::PageDown()
{
    IShop* shop = GoodsShop();
    // With 70 goods on page 1 the test is 70 <= 70 and the page stays; 71 goods open page 2.
    if (!shop || uint32_t(shop->GetGoodsCount()) <= m_nPageOffset + kPageSize)
        return;
    m_nPageOffset += kPageSize;
    UpdatePageLabel();
    Redraw();
}

void PnlShopGoods::OnGoodsClick(int32_t slotIndex)
{
    if (!g_pShopBuyGuiProxy || g_pShopBuyGuiProxy->IsVisible())
        return;
    // Goods indexes travel as 8-bit values.
    g_pShopBuyGuiProxy->OpenForGoods(uint8_t(uint8_t(slotIndex) + uint8_t(m_nPageOffset)));
}

void PnlShopGoods::ShowBuyBack(uint32_t container, int32_t i, uint32_t position)
{
    if (container != 24 || i < 0 || i >= kBuyBackCount || !m_pBuyBack[i])
        return;
    m_pBuyBack[i]->ShowItem(container, position);
}

PnlShopGetBackItem* PnlShopGoods::GetBuyBackEntry(int32_t i) const
{
    return i >= 0 && i < kBuyBackCount ? m_pBuyBack[i] : nullptr;
}

CHUDSlot* PnlShopGoods::FindSlotByTemplate(uint32_t templateId) const
{
    if (templateId == 0)
        return nullptr;
    // Searches the drawn page only, and the first match wins when several goods share a template.
    for (CHUDSlot* slot : m_pSlots) {
        const CSlotObject* object = slot ? slot->GetObject() : nullptr;
        if (object && uint32_t(object->GetID()) == templateId)
            return slot;
    }
    return nullptr;
}
