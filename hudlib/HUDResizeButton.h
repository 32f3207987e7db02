// CHUDResizeButton: the resize grip (window type 32). A press captures the
// mouse; every move while held reports event 6 with the pointer's total
// movement since the press; a grip that was moved never clicks, one that
// was not clicks as a button.
#pragma once

#include "HUDButton.h"

constexpr int32_t kHUDTypeResizeButton = 32;

class CHUDResizeButton : public CHUDButton {
public:
    CHUDResizeButton(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    // Keeps the button's draw, which does nothing while hidden.
    bool DrawsNothingWhileHidden() const override;
    ~CHUDResizeButton() override;

    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;

    bool IsDragging() const { return m_bDragging; }

private:
    bool m_bDragging = false;
    bool m_bStillPress = false;
    HUD_POSITION m_PressPoint;
};
