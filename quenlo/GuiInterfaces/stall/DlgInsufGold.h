// The consumption guide: the prompt shown when a mall purchase cannot be
// paid. It offers to exchange account points for gold, to charge the
// account, or tells that the score is too low; its OK button leads to the
// matching place. One instance, made hidden with the world screen; the buy
// dialog reaches it through g_pDlgConsumptionGuide.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;

class DlgConsumptionGuide;
inline DlgConsumptionGuide* g_pDlgConsumptionGuide = nullptr;

class DlgConsumptionGuide : public CHUDDialog {
public:
    enum EMode : int32_t { kModeNone = 0, kModeExchange = 1, kModeCharge = 2, kModeScore = 3 };

    DlgConsumptionGuide();
    ~DlgConsumptionGuide() override;
    int OnInitDialog() override;

    // True when a purchase of the amount in the coin type may go on; shows
    // the prompt when the player cannot pay in gold or gold tickets (false)
    // or score (still true: the server answers the request).
    bool Check(int32_t coinType, int64_t amount);

    int32_t GetMode() const { return m_nMode; }
    CHUDLabel* GetLabel() const { return m_pLbl; }
    CHUDButton* GetOkButton() const { return m_pBtnOK; }

private:
    void Prompt(const char* textKey, const char* captionKey, int32_t mode);
    void OnOk();

    CHUDLabel* m_pLbl = nullptr;
    CHUDWindow* m_pPic = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    int32_t m_nMode = kModeNone;
};

// The world screen's table names the guide by its source file.
using DlgInsufGold = DlgConsumptionGuide;
