// CHUDFrame: the frame control (window type 11): a nine-piece frame of the
// window's split style over the whole window, in the push controls' draw
// state, with the window's sprite on top.
#pragma once

#include "HUDSplitFrame.h"
#include "HUDWindow.h"

constexpr int32_t kHUDTypeFrame = 11;

class CHUDFrame : public CHUDWindow {
public:
    CHUDFrame(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDFrame() override;

    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;
    // The frame colour's top byte.
    void SetAlpha(uint8_t alpha) override;
    const CHUDSplitFrame& GetFrame() const { return m_Frame; }

private:
    CHUDSplitFrame m_Frame;
};
