#include "HUDTimerLabel.h"

#include <typeinfo>

#include "HUDStringTable.h"
#include "HUDSystem.h"

CHUDTimerLabel::CHUDTimerLabel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDLabel(kHUDTypeTimerLabel, parent, id, rect)
{
}

CHUDTimerLabel::~CHUDTimerLabel() = default;

void CHUDTimerLabel::SetFormatText(const std::u16string& text)
{
    SetCaption(text);
    m_DoneText = text;
}

void CHUDTimerLabel::SetTime(uint32_t seconds)
{
    m_Start = GetHUDSystem()->GetTime();
    m_Duration = seconds;
    if (seconds != 0)
        Refresh(seconds);
}

void CHUDTimerLabel::SetUnitKeys(const char* dayKey, const char* hourKey, const char* minuteKey,
                                 const char* secondKey)
{
    const char* keys[4] = {dayKey, hourKey, minuteKey, secondKey};
    for (int unit = 0; unit < 4; ++unit)
        m_UnitKeys[unit] = keys[unit] ? keys[unit] : "";
    m_bCustomUnits = true;
}

void CHUDTimerLabel::Refresh(uint32_t remaining)
{
    if (m_bCustomUnits)
        FormatDurationEx(m_DurationText, int64_t(remaining), m_UnitLimit, m_UnitKeys[0].c_str(),
                         m_UnitKeys[1].c_str(), m_UnitKeys[2].c_str(), m_UnitKeys[3].c_str());
    else
        FormatDurationByFlags(m_DurationText, int64_t(remaining), m_UnitLimit);
    // The duration text in place of the format's "%s"; the format is never
    // handed to a printf-style formatter.
    m_CaptionText.assign(m_Format);
    const size_t at = m_CaptionText.find(u"%s");
    if (at != std::u16string::npos)
        m_CaptionText.replace(at, 2, m_DurationText);
    SetCaption(m_CaptionText);
}

bool CHUDTimerLabel::DrawsNothingWhileHidden() const
{
    return typeid(*this) == typeid(CHUDTimerLabel);
}

int CHUDTimerLabel::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    // Truncated to whole seconds; a clock set back gives a negative time,
    // which as an unsigned number is very large: the time is up.
    const float seconds = GetHUDSystem()->GetTime() - m_Start;
    const uint32_t elapsed = seconds < 0.0f ? UINT32_MAX : seconds >= 4294967295.0f ? UINT32_MAX : uint32_t(seconds);
    if (m_Duration > elapsed)
        Refresh(m_Duration - elapsed);
    else
        SetCaption(m_DoneText);
    return CHUDLabel::Render(message);
}
