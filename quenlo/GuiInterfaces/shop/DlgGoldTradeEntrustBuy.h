// The entrusted (standing) gold orders: a buy order (DlgGoldTradeEntrustBuy)
// or a sale order (DlgGoldTradeEntrustSale) of a count of ding at a price in
// ding and liang of silver, with the handling fee at the rate the server
// announced. One instance of each, made with the world screen.
#pragma once

#include <cstdint>

#include "GoldTradeOrder.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDNumberEditBox;

class DlgGoldTradeEntrust : public CHUDDialog {
public:
    explicit DlgGoldTradeEntrust(bool buyOrder);
    int OnInitDialog() override;
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    void SetFeeRate(float rate) { m_fFeeRate = rate; }
    float GetFeeRate() const { return m_fFeeRate; }
    // Count and price to zero, the edits emptied, OK disabled.
    void Reset();
    void OnInputChanged();
    void OnOkClicked();
    void Confirm();

    int32_t GetCount() const { return m_nCount; }
    int32_t GetPrice() const { return m_nPrice; }
    GoldTradeEntrustSums GetSums() const;
    CHUDNumberEditBox* GetCountEdit() const { return m_pEdtStockCount; }
    CHUDNumberEditBox* GetDingEdit() const { return m_pEdtDing; }
    CHUDNumberEditBox* GetLiangEdit() const { return m_pEdtLiang; }
    CHUDLabel* GetTotalLabel() const { return m_pLblTotalCost; }
    CHUDLabel* GetFeeLabel() const { return m_pLblHandlingFee; }
    CHUDLabel* GetTradeTypeLabel() const { return m_pLblTradeType; }
    CHUDButton* GetOkButton() const { return m_pBtnOK; }

private:
    bool CanAfford() const;
    void Recompute();

    const bool m_bBuyOrder;
    CHUDNumberEditBox* m_pEdtStockCount = nullptr;
    CHUDNumberEditBox* m_pEdtDing = nullptr;
    CHUDNumberEditBox* m_pEdtLiang = nullptr;
    CHUDLabel* m_pLblTradeType = nullptr;
    CHUDLabel* m_pLblTotalCost = nullptr;
    CHUDLabel* m_pLblHandlingFee = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    float m_fFeeRate = 0.0f;
    int32_t m_nPrice = 0;
    int32_t m_nCount = 0;
};

class DlgGoldTradeEntrustBuy;
inline DlgGoldTradeEntrustBuy* g_pDlgGoldTradeEntrustBuy = nullptr;
class DlgGoldTradeEntrustBuy : public DlgGoldTradeEntrust {
public:
    DlgGoldTradeEntrustBuy();
    ~DlgGoldTradeEntrustBuy() override;
};

class DlgGoldTradeEntrustSale;
inline DlgGoldTradeEntrustSale* g_pDlgGoldTradeEntrustSale = nullptr;
class DlgGoldTradeEntrustSale : public DlgGoldTradeEntrust {
public:
    DlgGoldTradeEntrustSale();
    ~DlgGoldTradeEntrustSale() override;
    // Its hide step does nothing more.
    void OnHide() override {}
};
