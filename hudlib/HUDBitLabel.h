// CHUDBitLabel: an icon and a text side by side or stacked (window type 1),
// each with its own tooltip, shown while the pointer is over that part.
// Game windows use it for value-with-icon displays; code creates it.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "HUDWindow.h"

class CHUDText;
class IHUDTips;

constexpr int32_t kHUDTypeBitLabel = 1;

class CHUDBitLabel : public CHUDWindow {
public:
    // Arrangements: icon left of the text, icon right of it, icon above it
    // (3 draws as 2).
    enum : int32_t { kIconLeft = 0, kIconRight = 1, kIconAbove = 2 };

    CHUDBitLabel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDBitLabel() override;

    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;

    void SetCaption(const std::u16string& text);
    CHUDText* GetText() const { return m_pText; }
    void SetIconStyle(const HUDBGStyle* style);
    void SetArrangement(int32_t arrangement) { m_Arrangement = arrangement; }
    void SetGap(int32_t gap) { m_Gap = gap; }
    // Icon and text side by side or stacked, without the gap; the window
    // takes the size.
    HUD_SIZE AutoSize();
    // The tooltips of the two parts; each holds one reference.
    void SetIconTips(IHUDTips* tips);
    void SetTextTips(IHUDTips* tips);
    IHUDTips* GetIconTips() const { return m_pIconTips; }
    IHUDTips* GetTextTips() const { return m_pTextTips; }
    const HUD_RECT& GetIconRect() const { return m_IconRect; }
    const HUD_RECT& GetTextRect() const { return m_TextRect; }

private:
    HUD_SIZE TextSize();
    static void Replace(IHUDTips*& slot, IHUDTips* tips);

    int32_t m_Gap = 4;
    const HUDBGStyle* m_pIconStyle = nullptr;
    CHUDSplitFrame m_Frame;
    CHUDText* m_pText = nullptr;
    CHUDBGImage m_Icon;
    int32_t m_Arrangement = kIconLeft;
    IHUDTips* m_pIconTips = nullptr;
    IHUDTips* m_pTextTips = nullptr;
    HUD_RECT m_IconRect;
    HUD_RECT m_TextRect;
    HUD_POSITION m_IconTipsPoint;
    HUD_POSITION m_TextTipsPoint;
};
