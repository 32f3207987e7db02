// CPnlShrink: the frame that stands over a closing window whose layout asks
// to shrink to a control. Placed and sized at the window (which it takes as
// its start), it moves every time it is drawn from there towards the control
// and shrinks to the control's size, covering the whole way in 0.3 s, and
// hides itself when it arrives. The world screen keeps its frames in the
// topmost layer and reuses a hidden one.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

// Where the frame stands after t seconds of the motion.
struct ShrinkToCtrlStep {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool arrived = false;
};
ShrinkToCtrlStep ComputeShrinkToCtrlStep(int32_t startX, int32_t startY, int32_t startWidth, int32_t startHeight,
                                         int32_t targetX, int32_t targetY, int32_t targetWidth,
                                         int32_t targetHeight, float t);

// The toolkit's window type of the frame (script class "CPnlShrink").
constexpr int32_t kHUDTypeShrinkPanel = 52;

class CPnlShrink : public CHUDPanel {
public:
    CPnlShrink() : CHUDPanel(kHUDTypeShrinkPanel, nullptr, -1, HUD_RECT()) {}
    ~CPnlShrink() override = default;

    // The place and size; both are remembered as the motion's start.
    void SetPos(const HUD_POSITION& position) override;
    void SetSize(const HUD_SIZE& size) override;
    // Only while the frame is visible: one step of the motion, then the
    // frame drawn at its new place; 1 when it was drawn.
    int Render(CHUDRenderMessage* message) override;

    // The window whose hiding started the motion, and the control it flies
    // to (neither owned).
    void SetSource(const CHUDWindow* window) { m_pSource = window; }
    const CHUDWindow* GetSource() const { return m_pSource; }
    void SetTarget(CHUDWindow* control) { m_pTarget = control; }
    CHUDWindow* GetTarget() const { return m_pTarget; }
    // The motion starts now.
    void Start();

    HUD_POSITION GetStartPos() const { return HUD_POSITION(m_nStartX, m_nStartY); }
    HUD_SIZE GetStartSize() const { return HUD_SIZE(m_nStartWidth, m_nStartHeight); }

private:
    const CHUDWindow* m_pSource = nullptr;
    CHUDWindow* m_pTarget = nullptr;
    int32_t m_nStartX = 0, m_nStartY = 0;
    int32_t m_nStartWidth = 0, m_nStartHeight = 0;
    float m_fStartTime = 0.0f;
};
