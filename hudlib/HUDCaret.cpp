/*
 * Draws a blinking insertion mark as one clipped quad and advances the blink from system time on
 * each visible draw. Moving or showing it restarts the solid phase.
 */
#include "HUDCaret.h"

#include "HUDDrawBatcher.h"
#include "HUDSystem.h"

void CHUDCaret::Restart()
{
    m_LastToggle = GetHUDSystem()->GetTime();
    m_bPhase = 1;
}

void CHUDCaret::SetPos(const HUD_POSITION& position)
{
    m_Pos = position;
    Restart();
}

void CHUDCaret::SetSize(int32_t width, int32_t height)
{
    m_Size = HUD_SIZE(width, height);
}

void CHUDCaret::Show(bool show)
{
    m_bVisible = show ? 1 : 0;
    Restart();
}

void CHUDCaret::Draw(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    if (!m_bVisible)
        return;
    if (m_bPhase) {
        const HUD_RECT rect(origin.x + m_Pos.x, origin.y + m_Pos.y, m_Size.width, m_Size.height);
        HUD_RECT cut;
        if (CHUDDrawBatcher::IntersectRect(rect, clip, cut)) {
            m_Quad.x = cut.x;
            m_Quad.y = cut.y;
            m_Quad.width = cut.width;
            m_Quad.height = cut.height;
            GetDrawBatcher()->AddQuads(&m_Quad, 1);
        }
    }
    // Tested after drawing, so a new phase appears on the next draw. A long gap flips once, not
    // several times: 1.7 elapsed against the 0.5 interval still gives one flip.
    const float now = GetHUDSystem()->GetTime();
    if (now - m_LastToggle > m_Interval) {
        m_LastToggle = now;
        m_bPhase = m_bPhase ? 0 : 1;
    }
}
