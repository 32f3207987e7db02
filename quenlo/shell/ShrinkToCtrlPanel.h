// The panel that stands over a closing window whose layout asks to shrink
// to a control: every time it is drawn it moves from the window's place
// towards the control and shrinks to the control's size, covering the whole
// way in 0.3 s, and hides itself when it arrives.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

// Where the panel stands after t seconds of the motion.
struct ShrinkToCtrlStep {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool arrived = false;
};
ShrinkToCtrlStep ComputeShrinkToCtrlStep(int32_t startX, int32_t startY, int32_t startWidth, int32_t startHeight,
                                         int32_t targetX, int32_t targetY, int32_t targetWidth,
                                         int32_t targetHeight, float t);

// The toolkit's window type of the panel ("CPnlShrink").
constexpr int32_t kHUDTypeShrinkPanel = 52;

class CShrinkToCtrlPanel : public CHUDPanel {
public:
    CShrinkToCtrlPanel() : CHUDPanel(kHUDTypeShrinkPanel, nullptr, -1, HUD_RECT()) {}
    // The motion starts now from the window's place and size.
    void Start(CHUDWindow* target, int32_t x, int32_t y, int32_t width, int32_t height);
    // Only while the panel is visible: one step of the motion, then the
    // panel's frame drawn at its new place; 1 when it was drawn.
    int Render(CHUDRenderMessage* message) override;

    CHUDWindow* m_pTarget = nullptr;
    int32_t m_nStartX = 0, m_nStartY = 0;
    int32_t m_nStartWidth = 0, m_nStartHeight = 0;
    float m_fStartTime = 0.0f;
};
