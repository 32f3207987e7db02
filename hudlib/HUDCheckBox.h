// CHUDCheckBox: a box with a caption (window type 5) that a left or right
// click toggles; the box picture comes from the BG style's set 1 while
// checked and set 0 while not.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBGImage.h"
#include "HUDWindow.h"

class CHUDText;

constexpr int32_t kHUDTypeCheckBox = 5;

class CHUDCheckBox : public CHUDWindow {
public:
    CHUDCheckBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDCheckBox() override;

    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;
    void SetAlpha(uint8_t alpha) override;

    void SetCaption(const std::u16string& text);
    const std::u16string& GetCaption() const;
    CHUDText* GetText() const { return m_pCaption; }
    // Stores the state; no event, no sound.
    int32_t SetCheck(int32_t state);
    int32_t GetCheck() const { return m_Checked; }
    // Only with a caption: the flag and the caption's format.
    void SetForceTextCenter(int32_t flag);
    int32_t GetForceTextCenter() const { return m_ForceTextCenter; }

private:
    // Plays the toggle sound and flips the state; the new state.
    int32_t Toggle();

    int32_t m_Checked = 0;
    int32_t m_ForceTextCenter = 0;
    CHUDBGImage m_BoxImage;
    CHUDText* m_pCaption = nullptr;
};
