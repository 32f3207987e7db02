// CHUDTicker: a one-line caption that scrolls from right to left through
// its box, pass after pass (window type 35). The caption's place lives in
// the client offset; each finished pass raises event 125 (native handler).
#pragma once

#include <cstdint>
#include <string>

#include "HUDWindow.h"

class CHUDText;

constexpr int32_t kHUDTypeTicker = 35;

class CHUDTicker : public CHUDWindow {
public:
    CHUDTicker(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDTicker() override;

    int Render(CHUDRenderMessage* message) override;

    // A new text continues from the current place; the pass clock restarts.
    void SetCaption(const std::u16string& text);
    const std::u16string& GetCaption() const;
    void SetRollingSpeed(int32_t pixelsPerSecond) { m_Speed = pixelsPerSecond; }
    int32_t GetRollingSpeed() const { return m_Speed; }
    int32_t GetPasses() const { return m_Passes; }
    CHUDText* GetText() const { return m_pCaption; }

private:
    CHUDText* m_pCaption = nullptr;
    float m_StartTime = 0.0f;
    int32_t m_Speed = 40;
    int32_t m_Passes = 0;
};
