// One green countdown line of a timed quest on the world screen. The quest
// countdown manager owns three of them and the countdown elements they draw;
// a countdown that runs out raises event 1022 with its key.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDRichLabelTimer;

class DlgMissionTimer : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgMissionTimer;

    static constexpr int32_t kEventTimeOut = 1022;

    DlgMissionTimer();
    int Render(CHUDRenderMessage* message) override;

    // The countdown to draw (not owned) and its key; null and 0 empty it.
    void SetTimer(int32_t key, CHUDRichLabelTimer* timer);
    int32_t GetKey() const { return m_nKey; }
    CHUDRichLabelTimer* GetTimer() const { return m_pTimer; }

private:
    CHUDRichLabelTimer* m_pTimer = nullptr;
    int32_t m_nKey = 0;
};
