// CHUDLabel: one text drawn inside the window rectangle with the window's
// font and colours. It reports left clicks (107), right clicks (10) and the
// pointer entering (110) and leaving (111).
#pragma once

#include <string>

#include "HUDWindow.h"

class CHUDText;

class CHUDLabel : public CHUDWindow {
public:
    CHUDLabel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    CHUDLabel(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDLabel() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetFontStyle(const HUDFontStyle* style) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;

    void SetCaption(const std::u16string& text);
    void SetCaption(const char* utf8);
    const std::u16string& GetCaption() const;
    void SetTextAlign(uint32_t format);
    uint32_t GetTextAlign() const;
    HUD_SIZE GetTextExtent();
    CHUDText* GetText() const { return m_pCaption; }

    // Written by the label factory.
    bool m_bCustomShadow = false;
    uint32_t m_ShadowColour = 0;

private:
    void TakeCaption(uint32_t format, const std::u16string& text);

    CHUDText* m_pCaption = nullptr;
};
