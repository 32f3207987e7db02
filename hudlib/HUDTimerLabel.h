// CHUDTimerLabel: a label that counts down (window type 36). Given a number
// of seconds it shows the remaining time as a duration text, refreshed
// while it is drawn, and its fixed text once the time is up. It counts only
// while drawn; the remaining time always follows from the start and the
// engine clock, so a hidden label catches up at its next draw.
#pragma once

#include <cstdint>
#include <string>

#include "HUDLabel.h"

constexpr int32_t kHUDTypeTimerLabel = 36;

class CHUDTimerLabel : public CHUDLabel {
public:
    CHUDTimerLabel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDTimerLabel() override;

    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;

    // The caption now, and the text shown once the time is up.
    void SetFormatText(const std::u16string& text);
    // What the remaining time shows as: the duration text in place of the
    // format's first "%s" (default "%s"); no other conversion is expanded.
    // Takes effect at the next refresh.
    void SetTimeFormat(const std::u16string& format) { m_Format = format; }
    // Starts counting from now; a time above 0 shows the full duration at once.
    void SetTime(uint32_t seconds);
    // The most units the duration text shows (10: all four).
    void SetUnitLimit(int32_t count) { m_UnitLimit = count; }
    // String-table keys of the day, hour, minute and second words.
    void SetUnitKeys(const char* dayKey, const char* hourKey, const char* minuteKey, const char* secondKey);

private:
    void Refresh(uint32_t remaining);

    float m_Start = 0.0f;
    uint32_t m_Duration = 0;
    int32_t m_UnitLimit = 10;
    std::u16string m_DoneText;
    std::u16string m_Format = u"%s";
    std::string m_UnitKeys[4];
    bool m_bCustomUnits = false;
    // The texts of the latest refresh, kept so that a frame's refresh
    // allocates nothing.
    std::u16string m_DurationText;
    std::u16string m_CaptionText;
};
