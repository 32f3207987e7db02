// The account-points charge window: turns the account's game points into
// gold at the rate the server announces. It previews the gold while the
// player types, refuses points not held and gold past the cap, asks, and
// sends one exchange request; the server's confirmation arrives as a system
// message. A button switches to the exchange window. One instance, made
// with the world screen, reached through g_pDlgCurrencyCharge.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDEditBox;
class CHUDLabel;
class IMessageReader;

class DlgCurrencyCharge;
inline DlgCurrencyCharge* g_pDlgCurrencyCharge = nullptr;

class DlgCurrencyCharge : public CHUDDialog {
public:
    static constexpr uint64_t kGuiFlag = 8192;
    // Gold, silver and silver tickets stay below this.
    static constexpr int64_t kMoneyCap = 100000000;

    DlgCurrencyCharge();
    ~DlgCurrencyCharge() override;
    int OnInitDialog() override;
    void Show(bool show) override;
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // The charge button's action.
    void Charge();
    // The points typed; 0 for no number.
    int64_t GetTypedPoints() const;

    CHUDEditBox* GetPointsEdit() const { return m_pEdtRmb; }
    CHUDButton* GetChargeButton() const { return m_pBtnCharge; }
    CHUDLabel* GetGainLabel() const { return m_pLblGainGold; }
    CHUDLabel* GetRateLabel() const { return m_pLblGoldRate; }
    CHUDLabel* GetRemainLabel() const { return m_pLblRemainPoint; }

    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

private:
    void UpdatePreview();
    void ResetInput();
    void ShowRate();
    void ShowRemainPoints();
    void ShowExchangeConfirm(IMessageReader* reader);
    void ShowHelp();

    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnCurrencyCenter = nullptr;
    CHUDButton* m_pBtnShowExchange = nullptr;
    CHUDLabel* m_pLblRemainPoint = nullptr;
    CHUDEditBox* m_pEdtRmb = nullptr;
    CHUDButton* m_pBtnCharge = nullptr;
    CHUDLabel* m_pLblGainGold = nullptr;
    CHUDLabel* m_pLblGoldRate = nullptr;
    CHUDButton* m_pBtnAccountCenter = nullptr;
    // Set once the layout is bound: what the layout itself shows or hides is
    // no change to report.
    bool m_bBound = false;
    int64_t m_nRemainPoints = 0;
};

// A decimal number typed into an edit: its leading digits (at most 18), 0
// when it starts with none.
int64_t ReadTypedNumber(const std::u16string& text);
