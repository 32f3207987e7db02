// Three digit pictures that show a number from 0 to 999 and, given a new
// target, count up to it from 0 at a fixed pace while the panel is drawn.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDPicture;

class PnlRollerPicture : public CHUDPanel {
public:
    // Seconds per unit counted.
    static constexpr float kStepTime = 0.02f;
    // Digit d is drawn with kDigitStyle + d, the leading digit with
    // kLeadingDigitStyle + d.
    static constexpr int32_t kDigitStyle = 1100;
    static constexpr int32_t kLeadingDigitStyle = 1110;

    explicit PnlRollerPicture(CHUDContainer* parent);
    ~PnlRollerPicture() override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitPanel() override;

    // Counts from 0 up to the value, starting now.
    void SetTarget(int32_t value);
    // Draws the value at once.
    void ShowValue(int32_t value);

    int32_t GetTarget() const { return m_nTarget; }
    int32_t GetShownValue() const { return m_nShown; }
    CHUDPicture* GetHundredPicture() const { return m_pPicHundred; }
    CHUDPicture* GetTenPicture() const { return m_pPicTen; }
    CHUDPicture* GetUnitPicture() const { return m_pPicUnit; }

private:
    int32_t m_nTarget = 0;
    int32_t m_nShown = 0;
    float m_fStartTime = 0.0f;
    CHUDPicture* m_pPicHundred = nullptr;
    CHUDPicture* m_pPicTen = nullptr;
    CHUDPicture* m_pPicUnit = nullptr;
};
