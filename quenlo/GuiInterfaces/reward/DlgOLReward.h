// The online-time reward window: counts down to the next reward, offers a
// button once one is ready, says when all are taken and when the reward
// system is off. The mini map's button toggles it.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDFrame;
class CHUDLabel;
class CHUDPicture;
class IMessageReader;

class DlgOLReward;
inline DlgOLReward* g_pDlgOLReward = nullptr;

class DlgOLReward : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgOLReward;
    enum State : int32_t { kIdle, kReady, kCountdown, kClosing, kSystemOff };
    static constexpr int32_t kTickSound = 2000;

    DlgOLReward();
    ~DlgOLReward() override;
    int OnInitDialog() override;
    void Show(bool show) override;
    int Render(CHUDRenderMessage* message) override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void OnNotify(uint32_t kind, uint32_t seconds);
    // The step of the current state, run before each drawing.
    void Step();
    void OnButton();

    int32_t GetState() const { return m_nState; }
    float GetCountdown() const { return m_fCountdown; }
    bool IsRequested() const { return m_bRequested; }
    CHUDButton* GetButton() const { return m_pBtn; }
    CHUDWindow* GetFrame() const { return m_pFrm; }
    CHUDPicture* GetPicture() const { return m_pPicVector; }
    CHUDLabel* GetLabel() const { return m_pLbl; }

private:
    void ShowText(bool shown);

    CHUDButton* m_pBtn = nullptr;
    CHUDWindow* m_pFrm = nullptr;
    CHUDPicture* m_pPicVector = nullptr;
    CHUDLabel* m_pLbl = nullptr;
    int32_t m_nState = kIdle;
    // The states whose frames step on while the window is hidden.
    void NoteHiddenWork() { SetHiddenWork(m_nState == kCountdown || m_nState == kClosing || m_nState == kSystemOff); }
    uint32_t m_nTotal = 0;
    float m_fCountdown = 0.0f;
    float m_fElapsed = 0.0f;
    float m_fBaseTime = 0.0f;
    bool m_bRequested = false;
};
