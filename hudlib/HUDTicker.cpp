/*
 * Scrolls one caption from the right edge of its box to the left, again and again. SetCaption
 * makes the text and starts the clock; each Render draws at the offset the last one stored, then
 * derives the next from the elapsed time and m_Speed.
 */
#include "HUDTicker.h"

#include <algorithm>
#include <cmath>

#include "HUDButton.h"
#include "HUDDrawBatcher.h"
#include "HUDSystem.h"
#include "HUDText.h"

CHUDTicker::CHUDTicker(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeTicker, parent, id, rect)
{
}

CHUDTicker::~CHUDTicker()
{
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
}

void CHUDTicker::SetCaption(const std::u16string& text)
{
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
    m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    // The old text is already gone, so on failure the ticker has no caption: Render returns early
    // and GetCaption gives kHUDNoText.
    if (!m_pCaption)
        return;
    m_pCaption->SetFont(m_pFontStyle);
    m_pCaption->SetText(text.c_str(), int32_t(text.size()));
    const HUD_SIZE size = m_pCaption->GetSize();
    m_pCaption->SetExtent(size.width, size.height);
    m_pCaption->SetFormat(CHUDText::kClip);
    m_StartTime = GetHUDSystem()->GetTime();
}

const std::u16string& CHUDTicker::GetCaption() const
{
    return m_pCaption ? m_pCaption->GetText() : kHUDNoText;
}

int CHUDTicker::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible || !m_pCaption)
        return 0;
    const HUD_RECT box = GetScreenRect();
    HUD_RECT clip = box;
    // An empty intersection skips only the drawing; the place below still advances.
    if (CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
        if (m_pColorStyle)
            m_pCaption->SetColor(GetControlTextColour(this, 0));
        const int64_t x = int64_t(box.x) + m_ClientOffset.x, y = int64_t(box.y) + m_ClientOffset.y;
        m_pCaption->Draw(HUD_POSITION(int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                                      int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))),
                         clip);
    }
    const float now = GetHUDSystem()->GetTime();
    // Worked wide and kept in range: a long pause must not wrap the place.
    const double travelled = double(now - m_StartTime) * double(m_Speed);
    // With a box 200 wide, a speed of 50 and 3 units of time gone, the place is 200 - 150 = 50.
    const double place = std::trunc(double(box.width) - travelled);
    int64_t x = int64_t(std::fmax(std::fmin(place, double(INT32_MAX)), double(INT32_MIN)));
    // The caption must be wholly past the left edge: at width 80, x = -80 still counts as inside
    // and -81 ends the pass.
    const bool passEnded = x + m_pCaption->GetExtent().width < 0;
    if (passEnded) {
        x = box.width;
        m_StartTime = now;
        ++m_Passes;
    }
    CHUDWindow::SetClientOffset(HUD_POSITION(int32_t(x), 0));
    // Last: the handler may delete the ticker.
    if (passEnded)
        if (HUD_EVENT_HANDLER* record = GetEventHandler(125); record && record->HasNative()) {
            CHUDMessage notice(125, this, m_ID);
            auto method = record->method; // a handler may replace its record
            method(&notice);
        }
    return 0;
}
