// CHUDRoller: a short notice list (window type 33). Messages are appended
// with a colour, stay fully visible for the exist time, then fade out over
// the fade time and go; at most a maximum number remain, the oldest dropped
// first. A fixed text, when set, is drawn instead of the list; callers pause
// the roller meanwhile so that the messages' clocks stand still.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDWindow.h"

class CHUDText;

constexpr int32_t kHUDTypeRoller = 33;

class CHUDRoller : public CHUDWindow {
public:
    struct Message {
        std::u16string text;
        uint32_t colour = 0; // its alpha byte is rewritten while it fades
        float time = 0.0f;   // engine seconds when added
    };

    CHUDRoller(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDRoller() override;

    void SetFontStyle(const HUDFontStyle* style) override;
    int Render(CHUDRenderMessage* message) override;

    // A maximum below 1 counts as 1.
    void SetMaxMessage(int32_t count) { m_MaxMessages = count; }
    int32_t GetMaxMessage() const { return m_MaxMessages; }
    void SetExistTime(int32_t milliseconds) { m_ExistTime = float(milliseconds) * 0.001f; }
    void SetFadeTime(int32_t milliseconds) { m_FadeTime = float(milliseconds) * 0.001f; }
    float GetExistTime() const { return m_ExistTime; }
    float GetFadeTime() const { return m_FadeTime; }
    void AddMessage(const std::u16string& text, uint32_t colour);
    void Pause();
    void Resume();
    void SetCentred(bool centred) { m_bCentred = centred ? 1 : 0; }
    bool IsCentred() const { return m_bCentred != 0; }
    // An empty text shows the messages again.
    void SetFixedText(const std::u16string& text, uint32_t colour)
    {
        m_FixedText = text;
        m_FixedColour = colour;
    }
    const std::u16string& GetFixedText() const { return m_FixedText; }
    const std::vector<Message>& GetMessages() const { return m_Messages; }
    CHUDText* GetText() const { return m_pText; }

private:
    void AgeMessages(float now);

    float m_ExistTime = 0.0f;
    float m_FadeTime = 0.0f;
    float m_PausedAt = 0.0f;
    int32_t m_MaxMessages = 0;
    std::u16string m_FixedText;
    uint32_t m_FixedColour = 0xFFFFFFFF;
    std::vector<Message> m_Messages;
    CHUDText* m_pText = nullptr;
    uint8_t m_bCentred = 1;
};
