// The buy panel of the business shop: one goods, its quantity (1 to 99) and
// the total against the business cash. It stays active from its opening
// until the server answers the purchase or the player closes it. One
// instance, made by the world screen; the shop window and the inventory
// reach it through g_pDlgBusinessBuy.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDNumberEditBox;
class CHUDSlot;
struct ItemTemplate;

class DlgBusinessBuy;
inline DlgBusinessBuy* g_pDlgBusinessBuy = nullptr;

class DlgBusinessBuy : public CHUDDialog {
public:
    static constexpr int32_t kMaxQuantity = 99;

    DlgBusinessBuy();
    ~DlgBusinessBuy() override;

    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    using CHUDDialog::Open;
    // Opens the panel for the goods: its template, the name as the shop
    // shows it, and its unit price (none: the price stays 0).
    void Open(const ItemTemplate* goods, const std::u16string& name, uint32_t goodsIndex, bool hasPrice,
              uint32_t unitPrice, uint32_t cash);
    // OK or Enter: the purchase goes out and the panel hides, still active.
    void Buy();
    // The purchase again at the new unit price (the server's price change).
    void SendBuy();
    // Cancel, Escape, or the server's answer: the panel is emptied and
    // inactive.
    void Close() override;
    void OnQuantityChanged();

    bool IsActive() const { return m_bActive; }
    uint32_t GetUnitPrice() const { return m_nUnitPrice; }
    void SetUnitPrice(uint32_t price) { m_nUnitPrice = price; }
    uint32_t GetGoodsIndex() const { return m_nGoodsIndex; }

    CHUDSlot* GetSlot() const { return m_pSlot; }
    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDLabel* GetPayLabel() const { return m_pLblPay; }
    CHUDLabel* GetBindLabel() const { return m_pLblBind; }
    CHUDNumberEditBox* GetQuantityEdit() const { return m_pEdtNumber; }
    CHUDButton* GetOKButton() const { return m_pBtnOK; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }

private:
    void ShowTotal(uint64_t total);

    CHUDSlot* m_pSlot = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblPay = nullptr;
    CHUDLabel* m_pLblPayValue = nullptr;
    CHUDLabel* m_pLblBind = nullptr;
    CHUDLabel* m_pLblInputNumber = nullptr;
    CHUDNumberEditBox* m_pEdtNumber = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;

    uint32_t m_nUnitPrice = 0;
    uint32_t m_nGoodsIndex = 0;
    uint32_t m_nCash = 0;
    bool m_bActive = false;
};
