// The two direct gold trades of the market panel: buying gold from a sale
// offer (DlgGoldTradeBuy) and selling gold to a buy order
// (DlgGoldTradeSale). Each shows the count typed and its cost, checks the
// balance, the 99,999,999 caps and the offered stock, asks, and sends one
// request. One instance of each, made with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDNumberEditBox;

// What the two direct dialogs share; 'buying' picks the side.
class DlgGoldTradeDirect : public CHUDDialog {
public:
    explicit DlgGoldTradeDirect(bool buying);
    int OnInitDialog() override;
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Stores it and shows it.
    void SetUnitPrice(int32_t price);
    void SetAvailableStock(int32_t stock) { m_nStock = stock; }
    // The count edit's change.
    void OnCountChanged();
    // OK: the checks, then the question; Confirm: the second checks, then
    // the request.
    void OnOkClicked();
    void Confirm();

    int32_t GetCount() const { return m_nCount; }
    int32_t GetUnitPrice() const { return m_nPrice; }
    int32_t GetAvailableStock() const { return m_nStock; }
    CHUDNumberEditBox* GetCountEdit() const { return m_pEdtStockCount; }
    CHUDLabel* GetPriceLabel() const { return m_pLblStockPrice; }
    CHUDLabel* GetTotalLabel() const { return m_pLblTotalCost; }
    CHUDButton* GetOkButton() const { return m_pBtnOK; }

private:
    // The overflow (b) and stock (c) checks; false after showing the box.
    // The overflow and stock checks; a confirmed sale tests the overflow only.
    bool CheckLimits(bool confirmed) const;
    void RefreshTotal();

    const bool m_bBuying;
    CHUDNumberEditBox* m_pEdtStockCount = nullptr;
    CHUDLabel* m_pLblStockPrice = nullptr;
    CHUDLabel* m_pLblTotalCost = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    int32_t m_nPrice = 0;
    int32_t m_nCount = 0;
    int32_t m_nStock = 0;
};

class DlgGoldTradeBuy;
inline DlgGoldTradeBuy* g_pDlgGoldTradeBuy = nullptr;
class DlgGoldTradeBuy : public DlgGoldTradeDirect {
public:
    DlgGoldTradeBuy();
    ~DlgGoldTradeBuy() override;
};

class DlgGoldTradeSale;
inline DlgGoldTradeSale* g_pDlgGoldTradeSale = nullptr;
class DlgGoldTradeSale : public DlgGoldTradeDirect {
public:
    DlgGoldTradeSale();
    ~DlgGoldTradeSale() override;
};
