// The arena's result: won or lost with the experience, glory and arena
// level changes, and a ten-second countdown after which the player is taken
// out of the arena (unless he leaves at once with the button). While it is
// shown the player carries status 1033. One instance, made with the world
// screen.
#pragma once

#include <cstdint>
#include <memory>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRichLabel;
class CTimer;
class IMessageReader;

class DlgTussleResult;
inline DlgTussleResult* g_pDlgTussleResult = nullptr;

class DlgTussleResult : public CHUDDialog {
public:
    static constexpr uint32_t kQuitDelayMs = 10000;
    static constexpr uint32_t kArenaStatus = 1033;

    DlgTussleResult();
    ~DlgTussleResult() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The result message's payload: outcome, then a count of 64-bit entries
    // (kind in the low 8 bits, the signed change in the high 32).
    void ShowResult(IMessageReader* reader);
    void SendQuit();

    CHUDRichLabel* GetText() const { return m_pRbl; }
    CHUDButton* GetLeaveButton() const { return m_pBtn; }
    CTimer* GetQuitTimer() const { return m_pQuitTimer.get(); }

private:
    void OnQuitTimer(CTimer* timer);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDRichLabel* m_pRbl = nullptr;
    CHUDButton* m_pBtn = nullptr;
    std::unique_ptr<CTimer> m_pQuitTimer;
};
