// CHUDLabelProgressBar: a caption label with a progress bar to its right,
// vertically centred (window type 16). It reports the pointer entering
// (110) and leaving (111); its children get no pointer moves.
#pragma once

#include <string>

#include "HUDContainer.h"

class CHUDLabel;
class CHUDProgressBar;

constexpr int32_t kHUDTypeLabelProgressBar = 16;

class CHUDLabelProgressBar : public CHUDContainer {
public:
    static constexpr int32_t kLabelId = 5001;
    static constexpr int32_t kBarId = 5002;

    // The label, and the bar with its caption shown and its cursor hidden.
    CHUDLabelProgressBar(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDLabelProgressBar() override;

    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;

    void SetLabelSize(const HUD_SIZE& size);
    // Then the bar goes right of the label, centred vertically.
    void SetBarSize(const HUD_SIZE& size);
    void SetCaption(const std::u16string& text);
    CHUDLabel* GetLabel() const { return m_pLabel; }
    CHUDProgressBar* GetBar() const { return m_pBar; }

private:
    CHUDLabel* m_pLabel;
    CHUDProgressBar* m_pBar;
};
