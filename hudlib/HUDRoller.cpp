/*
 * Draws either one fixed line or a column of timed messages, all through a single text object that
 * is refilled before each line. SetFontStyle creates that object, so Render draws nothing until it
 * has been called. AddMessage stamps a message with the engine clock, and Render itself fades and
 * removes messages, so none expires while the window is hidden or a fixed text is shown.
 */
#include "HUDRoller.h"

#include <algorithm>

#include "HUDButton.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"

CHUDRoller::CHUDRoller(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeRoller, parent, id, rect)
{
}

CHUDRoller::~CHUDRoller()
{
    if (m_pText)
        GetHUDSystem()->FreeText(m_pText);
}

void CHUDRoller::SetFontStyle(const HUDFontStyle* style)
{
    if (m_pText && style == m_pFontStyle)
        return;
    // The new text object is made before the old one is freed, so that its string can be carried
    // over; when none is available the old one stays in use.
    CHUDText* text = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    if (text) {
        text->SetFont(style);
        if (m_pText) {
            text->SetText(m_pText->GetText().c_str());
            GetHUDSystem()->FreeText(m_pText);
        }
        m_pText = text;
    }
    CHUDWindow::SetFontStyle(style);
}

void CHUDRoller::AddMessage(const std::u16string& text, uint32_t colour)
{
    Message message;
    message.text = text;
    message.colour = colour;
    message.time = GetHUDSystem()->GetTime();
    // The list never holds more than the maximum (at least one).
    const size_t keep = size_t(std::max(m_MaxMessages, 1));
    while (m_Messages.size() >= keep)
        m_Messages.erase(m_Messages.begin());
    m_Messages.push_back(std::move(message));
}

void CHUDRoller::Pause()
{
    m_PausedAt = GetHUDSystem()->GetTime();
}

void CHUDRoller::Resume()
{
    // Zero or less means not paused, so a second Resume shifts nothing.
    if (m_PausedAt <= 0.0f)
        return;
    // Moving each stamp forward keeps the ages: a message added at 5.0, paused at 7.0 and resumed
    // at 10.0 gets the stamp 8.0 and is again 2.0 old.
    const float paused = GetHUDSystem()->GetTime() - m_PausedAt;
    for (Message& message : m_Messages)
        message.time += paused;
    m_PausedAt = -1.0f;
}

void CHUDRoller::AgeMessages(float now)
{
    for (size_t i = 0; i < m_Messages.size();) {
        Message& message = m_Messages[i];
        const float age = now - message.time;
        if (age < m_ExistTime) {
            ++i;
            continue;
        }
        // Positive only while the fade time is: no division by zero below.
        const float remaining = m_FadeTime - (age - m_ExistTime);
        if (remaining <= 0.0f) {
            m_Messages.erase(m_Messages.begin() + std::ptrdiff_t(i));
            continue;
        }
        // With a fade time of 2.0 and 0.5 remaining, 0.25 * 255 is 63.75, cut to 63.
        const uint32_t alpha = uint32_t(remaining / m_FadeTime * 255.0f);
        message.colour = (message.colour & 0x00FFFFFF) | (std::min(alpha, 255u) << 24);
        ++i;
    }
}

int CHUDRoller::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible || !m_pText)
        return 0;
    const HUD_RECT& clip = message->m_Clip;
    if (!m_FixedText.empty()) {
        m_pText->SetText(m_FixedText.c_str());
        m_pText->SetColor(m_FixedColour);
        const HUD_SIZE size = m_pText->GetSize();
        m_pText->SetExtent(size.width, size.height);
        const HUD_POSITION at(message->m_Origin.x + clip.width / 2 - size.width / 2, message->m_Origin.y + m_Rect.y);
        m_pText->Draw(at, clip);
        return 0;
    }
    AgeMessages(GetHUDSystem()->GetTime());
    const uint32_t normal = GetControlTextColour(this, kStateNormal);
    for (size_t i = 0; i < m_Messages.size(); ++i) {
        const Message& line = m_Messages[i];
        m_pText->SetText(line.text.c_str());
        m_pText->SetColor(line.colour);
        // The shadow fades with the message.
        m_pText->SetShadowColor(normal & (line.colour | 0x00FFFFFF));
        const HUD_SIZE size = m_pText->GetSize();
        m_pText->SetExtent(size.width, size.height);
        // Centring uses the width of the clip and ignores m_Rect.x.
        const int32_t x = m_bCentred ? clip.width / 2 - size.width / 2 : m_Rect.x;
        const int32_t y = m_Rect.y + size.height * int32_t(i);
        m_pText->Draw(HUD_POSITION(message->m_Origin.x + x, message->m_Origin.y + y), clip);
    }
    return 0;
}
