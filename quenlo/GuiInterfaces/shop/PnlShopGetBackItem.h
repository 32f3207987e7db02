// One buy-back entry of the NPC shop: a sold item with its name and unit
// price, bought back by a click on its slot.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDLabel;
class CHUDPicture;
class CHUDSlot;

class PnlShopGetBackItem : public CHUDPanel {
public:
    explicit PnlShopGetBackItem(CHUDContainer* parent);
    ~PnlShopGetBackItem() override;
    int OnInitPanel() override;

    // Shows the container's entry at the position (an empty entry without
    // one).
    void ShowItem(uint32_t container, uint32_t position);
    // The buy-back request of the shown entry; nothing for an empty one.
    void BuyBack();

    CHUDSlot* GetSlot() const { return m_pSlot; }
    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDLabel* GetMoneyLabel() const { return m_pLblMoney; }
    CHUDPicture* GetMoneyPicture() const { return m_pPicMoneyType; }

    // Creates the entry from its layout inside the parent, at the frame's
    // place; null when the layout fails.
    static PnlShopGetBackItem* CreateIn(CHUDContainer* parent, const CHUDWindow* frame);

private:
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblMoney = nullptr;
    CHUDPicture* m_pPicMoneyType = nullptr;
    CHUDSlot* m_pSlot = nullptr;
    uint32_t m_nStackCount = 0;
};
