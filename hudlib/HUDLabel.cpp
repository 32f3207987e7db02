/*
 * Shows one text in a window through a text object that is taken from the HUD system and given
 * back in the destructor. The window holds the font, colours and mouse state; the text object
 * holds the string, format and extent, and Render hands it the current size and colours before
 * each draw. A new font replaces the text object, so a pointer from GetText must not be kept
 * across SetFontStyle. Allocation may yield null, so each use of m_pCaption is guarded.
 */
#include "HUDLabel.h"

#include <typeinfo>

#include "HUDDrawBatcher.h"
#include "HUDStyles.h"
#include "HUDInput.h"
#include "HUDSystem.h"
#include "HUDText.h"

CHUDLabel::CHUDLabel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeLabel, parent, id, rect)
{
    TakeCaption(CHUDText::kClip, kHUDNoText);
}

CHUDLabel::CHUDLabel(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(typeId, parent, id, rect)
{
    TakeCaption(CHUDText::kClip, kHUDNoText);
    if (m_pCaption)
        m_pCaption->SetExtent(rect.width, rect.height);
}

CHUDLabel::~CHUDLabel()
{
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
}

// Overwrites m_pCaption without freeing it, so the caller must have released the old text first.
void CHUDLabel::TakeCaption(uint32_t format, const std::u16string& text)
{
    m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    if (!m_pCaption)
        return;
    m_pCaption->SetFont(m_pFontStyle);
    m_pCaption->SetFormat(format);
    m_pCaption->SetText(text.c_str(), int32_t(text.size()));
}

void CHUDLabel::SetSize(const HUD_SIZE& size)
{
    CHUDWindow::SetSize(size);
    if (m_pCaption)
        m_pCaption->SetExtent(size.width, size.height);
}

void CHUDLabel::SetFontStyle(const HUDFontStyle* style)
{
    if (style == m_pFontStyle)
        return;
    // The base class has to take the style first, because TakeCaption reads m_pFontStyle. String
    // and format are copied out before the old text is freed; the extent is set again by the next
    // SetSize or Render.
    CHUDWindow::SetFontStyle(style);
    uint32_t format = CHUDText::kClip;
    std::u16string text;
    if (m_pCaption) {
        format = m_pCaption->GetFormat();
        text = m_pCaption->GetText();
        GetHUDSystem()->FreeText(m_pCaption);
        m_pCaption = nullptr;
    }
    TakeCaption(format, text);
}

void CHUDLabel::OnLButtonUp(CHUDMouseMessage* message)
{
    // Read before the base handler runs, since that may clear the pressed state; a release without
    // a press held here raises no click.
    const bool held = IsLButtonPressed();
    CHUDWindow::OnLButtonUp(message);
    if (held)
        RaisePlainEvent(107);
}

void CHUDLabel::OnRButtonUp(CHUDMouseMessage* message)
{
    const bool held = IsRButtonPressed();
    CHUDWindow::OnRButtonUp(message);
    if (held)
        RaisePlainEvent(10);
}

void CHUDLabel::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseEnter(message);
    RaisePlainEvent(110);
}

void CHUDLabel::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    RaisePlainEvent(111);
}

bool CHUDLabel::DrawsNothingWhileHidden() const
{
    // The exact type is compared, so a derived class answers false: its own Render may draw
    // something else.
    return typeid(*this) == typeid(CHUDLabel);
}

int CHUDLabel::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    HUD_RECT rect(GetScreenPos(), GetSize());
    uint32_t colour = 0xFFFFFFFF;
    uint32_t shadow = 0xFF000000;
    // Without a colour style the text is white with a black shadow. With one, disabled wins over
    // hover, and the shadow comes from the cooling slot unless m_bCustomShadow overrides it.
    if (m_pColorStyle) {
        const auto& set = m_pColorStyle->colors[0];
        shadow = set[kStateCooling];
        if (message->m_State == kStateDisable || !m_bEnabled)
            colour = set[kStateDisable];
        else if (IsMouseOver())
            colour = set[kStateHover];
        else
            colour = set[kStateNormal];
    }
    HUD_RECT clip = rect;
    if (CHUDDrawBatcher::IntersectClip(clip, message->m_Clip) && m_pCaption) {
        m_pCaption->SetExtent(rect.width, rect.height);
        m_pCaption->SetColor(colour);
        m_pCaption->SetShadowColor(m_bCustomShadow ? m_ShadowColour : shadow);
        m_pCaption->Draw(HUD_POSITION(rect.x + m_ClientOffset.x, rect.y + m_ClientOffset.y), clip);
    }
    DrawTipsAtPointer();
    return 0;
}

void CHUDLabel::SetCaption(const std::u16string& text)
{
    if (m_pCaption)
        m_pCaption->SetText(text.c_str(), int32_t(text.size()));
}

void CHUDLabel::SetCaption(const char* utf8)
{
    std::u16string wide;
    GetHUDSystem()->MultiByteToWide(utf8, wide, 1);
    SetCaption(wide);
}

// The reference points into the text object, so copy the string before calling SetFontStyle, which
// frees that object.
const std::u16string& CHUDLabel::GetCaption() const
{
    return m_pCaption ? m_pCaption->GetText() : kHUDNoText;
}

void CHUDLabel::SetTextAlign(uint32_t format)
{
    if (m_pCaption)
        m_pCaption->SetFormat(format);
}

uint32_t CHUDLabel::GetTextAlign() const
{
    return m_pCaption ? m_pCaption->GetFormat() : 0;
}

HUD_SIZE CHUDLabel::GetTextExtent()
{
    return m_pCaption ? m_pCaption->GetSize() : HUD_SIZE();
}
