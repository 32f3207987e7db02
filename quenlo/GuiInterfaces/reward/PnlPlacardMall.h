// One goods cell of the operator placard board: the item slot, the
// description and the try and buy buttons.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDButton;
class CHUDRichLabel;
class CHUDSlot;

class PnlPlacardMall : public CHUDPanel {
public:
    explicit PnlPlacardMall(CHUDContainer* parent);
    int OnInitPanel() override;

    // Clears the description, shows every control and frees the cell.
    void Reset();
    uint32_t GetGoodsId() const { return m_nGoodsId; }
    void SetGoodsId(uint32_t goodsId) { m_nGoodsId = goodsId; }
    CHUDSlot* GetSlot() const { return m_pSlot; }
    CHUDRichLabel* GetRichLabel() const { return m_pRbl; }
    CHUDButton* GetTryButton() const { return m_pBtnTry; }
    CHUDButton* GetBuyButton() const { return m_pBtnBuy; }

private:
    CHUDSlot* m_pSlot = nullptr;
    CHUDRichLabel* m_pRbl = nullptr;
    CHUDButton* m_pBtnTry = nullptr;
    CHUDButton* m_pBtnBuy = nullptr;
    uint32_t m_nGoodsId = 0;
};
