// The six dialogs that withdraw or collect one of the player's own gold
// orders: open, completed and timed-out sale orders (DlgGoldTradeWithdrawSale,
// ...SaleDone, ...SaleTimeout) and buy orders (DlgGoldTradeWithdrawDemand,
// ...DemandDone, ...DemandTimeout). Each shows what comes back, checks the
// 99,999,999 caps and sends the get-back request; the trade result closes
// it. One instance of each, made with the world screen.
#pragma once

#include <cstdint>

#include "GoldTradeOrder.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;

class DlgGoldTradeWithdraw : public CHUDDialog {
public:
    enum EKind : int32_t { KIND_OPEN, KIND_DONE, KIND_TIMEOUT };
    struct Config;

    DlgGoldTradeWithdraw(const Config& config, float feeRate);
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    void SetFeeRate(float rate) { m_fFeeRate = rate; }
    float GetFeeRate() const { return m_fFeeRate; }
    void Fill(const GoldTradeOrder& order);
    // The checks, then the request; false when a check refused.
    bool Submit();

    const GoldTradeOrder& GetOrder() const { return m_Order; }
    uint8_t GetAction() const;
    // The return fee the dialog shows (0 for the completed ones).
    int64_t GetReturnFee() const;
    // Null where the dialog has no such label.
    CHUDLabel* GetStockCountLabel() const { return m_pLblStockCount; }
    CHUDLabel* GetStockPriceLabel() const { return m_pLblStockPrice; }
    CHUDLabel* GetTotalPriceLabel() const { return m_pLblTotalPrice; }
    CHUDLabel* GetRemainStockLabel() const { return m_pLblRemainStock; }
    CHUDLabel* GetRemainTotalPriceLabel() const { return m_pLblRemainTotalPrice; }
    CHUDLabel* GetReturnFeeLabel() const { return m_pLblReturnFee; }
    CHUDButton* GetOkButton() const { return m_pBtnOK; }

private:
    const Config& m_Config;
    GoldTradeOrder m_Order;
    float m_fFeeRate;
    CHUDLabel* m_pLblStockCount = nullptr;
    CHUDLabel* m_pLblStockPrice = nullptr;
    CHUDLabel* m_pLblTotalPrice = nullptr;
    CHUDLabel* m_pLblRemainStock = nullptr;
    CHUDLabel* m_pLblRemainTotalPrice = nullptr;
    CHUDLabel* m_pLblReturnFee = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
};

#define KYV_GOLD_WITHDRAW_DIALOG(Name)                                                                                 \
    class Name;                                                                                                        \
    inline Name* g_p##Name = nullptr;                                                                                  \
    class Name : public DlgGoldTradeWithdraw {                                                                         \
    public:                                                                                                            \
        Name();                                                                                                        \
        ~Name() override;                                                                                              \
    };

KYV_GOLD_WITHDRAW_DIALOG(DlgGoldTradeWithdrawSale)
KYV_GOLD_WITHDRAW_DIALOG(DlgGoldTradeWithdrawSaleDone)
KYV_GOLD_WITHDRAW_DIALOG(DlgGoldTradeWithdrawSaleTimeout)
KYV_GOLD_WITHDRAW_DIALOG(DlgGoldTradeWithdrawDemand)
KYV_GOLD_WITHDRAW_DIALOG(DlgGoldTradeWithdrawDemandDone)
KYV_GOLD_WITHDRAW_DIALOG(DlgGoldTradeWithdrawDemandTimeout)

#undef KYV_GOLD_WITHDRAW_DIALOG
