// The avatar synthesis tab of the talisman synthesis window: an ordinary
// main talisman and an avatar sub talisman, both of level 40 or more, the
// main not of a lower grade. The panel shows the sub talisman's model in a
// view the player turns, a price by the sub's grade, and after the player's
// OK and the animation sends the synthesis request of kind 2 a second later.
#pragma once

#include <cstdint>
#include <string>

#include "TrumpSynthPanel.h"

class CHUDModelPicture;
class CTimer;

class PnlTrumpAvatarSynthesize : public CTrumpSynthPanel {
public:
    static constexpr int32_t kMinLevel = 40;
    static constexpr uint32_t kRequestDelayMs = 1000;
    static constexpr float kMaxTurnSpeed = 6.0f;

    explicit PnlTrumpAvatarSynthesize(CHUDContainer* parent);
    ~PnlTrumpAvatarSynthesize() override;
    int OnInitPanel() override;
    int Render(CHUDRenderMessage* message) override;

    void Reset() override;
    void ReloadCards() override;
    void RefreshPrice();
    void Mix();

    CHUDLabel* GetPayLabel() const { return m_ui.m_pLblPay; }
    CHUDModelPicture* GetView() const { return m_ui.m_pMpicView; }
    bool IsRequestPending() const;
    float GetYaw() const { return m_fYaw; }
    float GetTurnSpeed() const { return m_fTurnSpeed; }

protected:
    void OnCardCleared(CHUDTrumpCard* card) override;
    void OnCardFilled(CHUDTrumpCard* card) override;
    void OnSynthResult(bool success) override;
    uint32_t OnOtherEvent(uint32_t eventId, IMessageReader* reader) override;

private:
    struct Controls {
        CHUDTrumpCard* m_pTpcMain = nullptr;
        CHUDTrumpCard* m_pTpcSub = nullptr;
        CHUDButton* m_pBtnReset = nullptr;
        CHUDLabel* m_pLblTitle = nullptr;
        CHUDButton* m_pBtnMix = nullptr;
        CHUDModelPicture* m_pMpicView = nullptr;
        CHUDButton* m_pBtnLeft = nullptr;
        CHUDButton* m_pBtnRight = nullptr;
        CHUDLabel* m_pLblPay = nullptr;
        CHUDWindow* m_pPicSprShowBox = nullptr;
        CHUDLabel* m_pLblExp = nullptr;
    };

    void ClearResult();
    void ShowPreview();
    void StartTurn();
    void OnRequestTimer(CTimer* timer);
    // Whether the player's silver pays the sub talisman's price.
    bool SubCost(int64_t& cost) const;

    Controls m_ui;
    CTimer* m_pRequestTimer = nullptr;
    // The item keys of the talismans the open question asks about.
    std::string m_strAskedMain;
    std::string m_strAskedSub;
    float m_fLastTurn = 0.0f;
    float m_fTurnSpeed = 0.0f;
    float m_fYaw = 0.0f;
};
