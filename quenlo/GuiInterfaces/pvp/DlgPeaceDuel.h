// The peace duel on the player's screen: a three-two-one-start countdown of
// screen effects when the duel begins, then the label counting down the
// five minutes a duel may last, the result effect when it ends, and the
// duel markers on the player and his opponent. The windows that start a
// duel (the duel invitation, the target window, the chat's name menu) put
// the opponent's id into m_nOpponentId first. One instance, made with the
// world screen; the countdown runs while it is shown.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDTimerLabel;
class IMessageReader;

class DlgPeaceDuel;
inline DlgPeaceDuel* g_pDlgPeaceDuel = nullptr;

class DlgPeaceDuel : public CHUDDialog {
public:
    enum EState : int32_t { kIdle = 0, kCounting = 1, kFighting = 2 };
    // The seconds a duel may last.
    static constexpr uint32_t kDuelSeconds = 300;

    DlgPeaceDuel();
    ~DlgPeaceDuel() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;

    // The countdown's step: the effect of each new whole second since the
    // start, then the duel's time once second 3 has passed.
    void StepCountdown();
    // The effect of countdown second 0-3 ("PVP_3" .. "PVP_kaishi"); empty
    // for other seconds. The result effects of results 1-3; empty else.
    static const char* CountdownFX(int32_t second);
    static const char* ResultFX(uint32_t result);
    void Reset();

    int32_t GetState() const { return m_nState; }
    int32_t GetLastSecond() const { return m_nLastSecond; }
    CHUDTimerLabel* GetLabel() const { return m_pLbl; }

    // The low 32 bits of the opponent's object id; 0 when none is set.
    uint32_t m_nOpponentId = 0;

private:
    void PlayCountdownFX(int32_t second);
    uint32_t OnDuelEvent(uint32_t eventId, IMessageReader* reader);

    CHUDTimerLabel* m_pLbl = nullptr;
    CHUDWindow* m_pTimer_SprFx = nullptr;
    int32_t m_nState = kIdle;
    float m_fStartTime = 0.0f;
    int32_t m_nLastSecond = -1;
};
