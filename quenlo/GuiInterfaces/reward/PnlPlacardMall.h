// One goods cell of the operator placard board: the item slot, the
// description and the try and buy buttons.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "MallGoodsCell.h"

class CHUDButton;
class CHUDRichLabel;
class CHUDSlot;

class PnlPlacardMall : public CHUDPanel {
public:
    explicit PnlPlacardMall(CHUDContainer* parent);
    int OnInitPanel() override;

    // Clears the description, shows every control and frees the cell: no
    // goods, the slot emptied and disabled, the buy button disabled and the
    // try button hidden.
    void Reset();
    // Shows the goods in the cell: its item in the slot, the buttons enabled,
    // the try button only for goods the try-on view can show. The slot's
    // object keeps the record: it stays in place until the next Reset.
    void Fill(const MallGoods& goods);
    uint32_t GetGoodsId() const { return uint32_t(m_Cell.nGoodsId); }
    CHUDSlot* GetSlot() const { return m_pSlot; }
    CHUDRichLabel* GetRichLabel() const { return m_pRbl; }
    CHUDButton* GetTryButton() const { return m_pBtnTry; }
    CHUDButton* GetBuyButton() const { return m_pBtnBuy; }

private:
    CHUDSlot* m_pSlot = nullptr;
    CHUDRichLabel* m_pRbl = nullptr;
    CHUDButton* m_pBtnTry = nullptr;
    CHUDButton* m_pBtnBuy = nullptr;
    MallGoodsCell m_Cell;
};
