// The arena scoreboard during a match: each team's members left against
// their starting numbers, own team first once the server has told the
// player's side, and the time until the start or the time the match has
// left; the won or lost effect at its end. Dragged by its title. One
// instance, made with the world screen.
#pragma once

#include <cstdint>
#include <memory>

#include "HUDDialog.h"
#include "HUDGeometry.h"

class CHUDLabel;
class CHUDTimerLabel;
class CTimer;
class IMessageReader;

class DlgTussleState;
inline DlgTussleState* g_pDlgTussleState = nullptr;

class DlgTussleState : public CHUDDialog {
public:
    DlgTussleState();
    ~DlgTussleState() override;
    int OnInitDialog() override;

    // Start, end and the current time in server seconds.
    void SetTimes(uint32_t start, uint32_t end, uint32_t now);
    void RefreshCounts();

    int32_t GetSide() const { return m_nSide; }
    uint32_t GetGameDuration() const { return m_nGameDuration; }
    CHUDLabel* GetOwnLabel() const { return m_pLblOwn; }
    CHUDLabel* GetEnemyLabel() const { return m_pLblEnemy; }
    CHUDTimerLabel* GetTimerLabel() const { return m_pLblTimer; }
    CHUDWindow* GetTitle() const { return m_pRzbTitle; }

private:
    void OnStartTimer(CTimer* timer);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pRzbTitle = nullptr;
    CHUDLabel* m_pLblOwn = nullptr;
    CHUDLabel* m_pLblEnemy = nullptr;
    CHUDTimerLabel* m_pLblTimer = nullptr;
    HUD_POSITION m_DragOrigin;
    std::unique_ptr<CTimer> m_pStartTimer;
    uint32_t m_nGameDuration = 0;
    uint8_t m_Counts[2][2] = {}; // [team][0 current, 1 start]
    int32_t m_nSide = -1;
};
