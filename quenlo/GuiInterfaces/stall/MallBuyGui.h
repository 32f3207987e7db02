// The mall's buy dialog: the quantity of one offer, its total price and the
// purchase request. The mall and its hot list open it with origin 0; the
// direct-mall panel and the placard board open it with their own nonzero
// origin, so closing the mall leaves it open. Before buying it asks the
// consumption guide whether the player can pay. One instance, made hidden
// with the world screen, reached through g_pMallBuyGui.
#pragma once

#include <cstdint>

#include "HUDDialog.h"
#include "MallQueryManager.h"

class CHUDButton;
class CHUDLabel;
class CHUDNumberEditBox;
class CHUDSlot;

class MallBuyGui;
inline MallBuyGui* g_pMallBuyGui = nullptr;

class MallBuyGui : public CHUDDialog {
public:
    static constexpr int32_t kMaxQuantity = 99;

    MallBuyGui();
    ~MallBuyGui() override;
    int OnInitDialog() override;
    void Show(bool show) override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Fills the dialog for the record and shows it; nothing for a null
    // record or an item without template. The dialog buys from its own copy:
    // the list that opened it may be refilled while it is shown.
    void OpenGoods(const MallGoods* goods, int32_t origin);
    // Cleared while an operation that forbids buying runs.
    void SetPurchaseAllowed(bool allowed) { m_bPurchaseAllowed = allowed; }
    bool IsPurchaseAllowed() const { return m_bPurchaseAllowed; }
    int32_t GetOrigin() const { return m_nOrigin; }
    const MallGoods* GetGoods() const { return m_bHasGoods ? &m_Goods : nullptr; }
    // The OK button's action.
    void Buy();

    CHUDButton* GetOkButton() const { return m_pBtnOK; }
    CHUDNumberEditBox* GetQuantityBox() const { return m_pEdtNumber; }
    CHUDLabel* GetPayMoneyLabel() const { return m_pLblPayMoney; }
    CHUDLabel* GetPayValueLabel() const { return m_pLblPayValue; }
    CHUDLabel* GetBindLabel() const { return m_pLblBind; }
    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDSlot* GetSlot() const { return m_pSlot; }

private:
    void FillPrices();
    void WriteTotal(int64_t total);
    void WritePayValue(int32_t quantity);
    void OnQuantityChanged();
    int32_t Quantity() const;

    CHUDSlot* m_pSlot = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDNumberEditBox* m_pEdtNumber = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblPayMoney = nullptr;
    CHUDLabel* m_pLblBind = nullptr;
    CHUDLabel* m_pLblPleaseInput = nullptr;
    CHUDLabel* m_pLblPayValue = nullptr;

    MallGoods m_Goods{};
    bool m_bHasGoods = false;
    int64_t m_nUnitPrice = 0;
    // The coin type the currency label shows (1-4 or 11), else 0.
    int32_t m_nCoinType = 0;
    bool m_bPurchaseAllowed = true;
    int32_t m_nOrigin = 0;
};
