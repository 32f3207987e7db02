// CHUDRadioButton: one choice of a group (window type 31). Checking it
// unchecks the other radio buttons of the same group under the same parent;
// a left release selects it, whether or not the press began on it.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "HUDWindow.h"

class CHUDText;

constexpr int32_t kHUDTypeRadioButton = 31;

class CHUDRadioButton : public CHUDWindow {
public:
    CHUDRadioButton(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDRadioButton() override;

    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;

    void SetCaption(const std::u16string& text);
    void SetCaptionA(const char* utf8);
    const std::u16string& GetCaption() const;
    CHUDText* GetText() const { return m_pCaption; }
    // Stores the state; a nonzero state unchecks the group's other buttons
    // under the same parent. No event, no sound.
    void SetCheck(int32_t state);
    int32_t GetCheck() const { return m_Checked; }
    void SetGroup(int32_t group) { m_Group = group; }
    int32_t GetGroup() const { return m_Group; }
    void SetForceTextCenter(int32_t flag);
    int32_t GetForceTextCenter() const { return m_ForceTextCenter; }
    void SetForceSplitRender(int32_t flag) { m_ForceSplitRender = flag; }
    int32_t GetForceSplitRender() const { return m_ForceSplitRender; }
    void SetStylePlus(const HUDSplitStyle* style) { m_pStylePlus = style; }
    const HUDSplitStyle* GetStylePlus() const { return m_pStylePlus; }

private:
    // The caption object, made on first use; null when the pool has none.
    CHUDText* TakeCaption();

    CHUDText* m_pCaption = nullptr;
    CHUDBGImage m_BoxImage;
    CHUDSplitFrame m_Frame;
    int32_t m_Checked = 0;
    int32_t m_Group = 0;
    int32_t m_ForceTextCenter = 0;
    int32_t m_ForceSplitRender = 0;
    const HUDSplitStyle* m_pStylePlus = nullptr;
};
