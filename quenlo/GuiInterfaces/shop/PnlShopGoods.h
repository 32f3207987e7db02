// The NPC shop's goods tab: 70 goods slots a page with paging, and two
// small buy-back entries. A click on a goods slot opens the buy box.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDSlot;
class PnlShopGetBackItem;
struct ShopGoodsRecord;

class PnlShopGoods : public CHUDPanel {
public:
    static constexpr int32_t kRows = 7;
    static constexpr int32_t kColumns = 10;
    static constexpr int32_t kPageSize = kRows * kColumns;
    static constexpr int32_t kBuyBackCount = 2;

    explicit PnlShopGoods(CHUDContainer* parent);
    ~PnlShopGoods() override;
    int OnInitPanel() override;

    // Fills the current page from the open shop (nothing without one).
    void Redraw();
    // Page 1, every slot emptied.
    void Reset();
    void PageUp();
    void PageDown();
    // Small entry i (0-1) shows container 24 at the position.
    void ShowBuyBack(uint32_t container, int32_t i, uint32_t position);
    // Opens the buy box for the slot's goods.
    void OnGoodsClick(int32_t slotIndex);

    // The slot of the page whose goods are of the template, or null.
    CHUDSlot* FindSlotByTemplate(uint32_t templateId) const;
    CHUDSlot* GetSlot(int32_t index) const { return index >= 0 && index < kPageSize ? m_pSlots[index] : nullptr; }
    uint32_t GetPageOffset() const { return m_nPageOffset; }
    CHUDLabel* GetPageLabel() const { return m_pLblPage; }
    PnlShopGetBackItem* GetBuyBackEntry(int32_t i) const;

    // Whether all three purchase conditions of the goods hold.
    static bool GoodsConditionsHold(const ShopGoodsRecord& goods);

private:
    void UpdatePageLabel();

    CHUDSlot* m_pSlots[kPageSize] = {};
    CHUDButton* m_pBtnPageUp = nullptr;
    CHUDButton* m_pBtnPageDown = nullptr;
    CHUDLabel* m_pLblPage = nullptr;
    PnlShopGetBackItem* m_pBuyBack[kBuyBackCount] = {};
    uint32_t m_nPageOffset = 0;
};
