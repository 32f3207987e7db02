/*
 * Draws a borrowed countdown inside a dialog and, on the first frame that finds it run out, lets
 * go of it and raises the time-out event with its key.
 */
#include "DlgMissionTimer.h"

#include "HUDMessage.h"
#include "RichLabelElements.h"

DlgMissionTimer::DlgMissionTimer() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

void DlgMissionTimer::SetTimer(int32_t key, CHUDRichLabelTimer* timer)
{
    m_nKey = key;
    m_pTimer = timer;
}

int DlgMissionTimer::Render(CHUDRenderMessage* message)
{
    const int drawn = CHUDDialog::Render(message);
    if (!IsVisible() || !m_pTimer)
        return drawn;
    if (m_pTimer->GetRemaining() > 0) {
        const HUD_RECT& rect = GetRect();
        m_pTimer->Render(GetScreenPos(), HUD_RECT(GetScreenPos().x, GetScreenPos().y, rect.width, rect.height));
        return drawn;
    }
    // Run out: the owner removes the countdown (and may refill this window).
    const int32_t key = m_nKey;
    // Cleared before the event, so that a handler calling SetTimer keeps its new countdown and the
    // next frame does not raise the event again.
    m_pTimer = nullptr;
    RaiseEvent(kEventTimeOut, [this, key] {
        CHUDNotifyMessage notice(kEventTimeOut, this, GetID());
        notice.SetWord(0, uint32_t(key));
        return notice;
    });
    return drawn;
}
