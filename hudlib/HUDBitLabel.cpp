/*
 * Lays out an icon and a text inside the window, draws them and runs a tooltip for each. Render
 * computes both places and stores them as screen rectangles; OnMouseMove tests the pointer against
 * those, so hits follow the last draw. OnMouseMove also enables or disables the tooltips and
 * stores their points relative to the window, which the next Render turns back into screen
 * positions.
 */
#include "HUDBitLabel.h"

#include <algorithm>

#include "HUDDrawBatcher.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTips.h"

CHUDBitLabel::CHUDBitLabel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeBitLabel, parent, id, rect)
{
}

CHUDBitLabel::~CHUDBitLabel()
{
    if (m_pText)
        GetHUDSystem()->FreeText(m_pText);
    Replace(m_pIconTips, nullptr);
    Replace(m_pTextTips, nullptr);
}

// The new reference is taken before the old one is released: setting the tooltip already held
// would otherwise drop what may be its last reference before it is kept again.
void CHUDBitLabel::Replace(IHUDTips*& slot, IHUDTips* tips)
{
    if (tips)
        tips->AddRef();
    if (slot)
        slot->Release();
    slot = tips;
}

void CHUDBitLabel::SetIconTips(IHUDTips* tips)
{
    Replace(m_pIconTips, tips);
}

void CHUDBitLabel::SetTextTips(IHUDTips* tips)
{
    Replace(m_pTextTips, tips);
}

// The text object is made with the first caption and takes the font and format only then; later
// captions replace just the string. If none can be allocated the caption is dropped, and the next
// call tries again.
void CHUDBitLabel::SetCaption(const std::u16string& text)
{
    if (!m_pText) {
        m_pText = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (!m_pText)
            return;
        m_pText->SetFont(m_pFontStyle);
        m_pText->SetFormat(CHUDText::kClip);
    }
    m_pText->SetText(text.c_str(), int32_t(text.size()));
}

// A null style is stored, but the icon keeps the picture it had.
void CHUDBitLabel::SetIconStyle(const HUDBGStyle* style)
{
    m_pIconStyle = style;
    if (style)
        m_Icon.SetStyle(&style->sets[0]);
}

HUD_SIZE CHUDBitLabel::TextSize()
{
    return m_pText ? m_pText->GetSize() : HUD_SIZE();
}

// An icon of 16 by 16 and a text of 50 by 12 give 66 by 16 side by side and 50 by 28 stacked.
HUD_SIZE CHUDBitLabel::AutoSize()
{
    const HUD_SIZE icon = m_Icon.GetSize();
    const HUD_SIZE text = TextSize();
    HUD_SIZE size;
    if (m_Arrangement == kIconLeft || m_Arrangement == kIconRight)
        size = HUD_SIZE(icon.width + text.width, std::max(icon.height, text.height));
    else
        size = HUD_SIZE(std::max(icon.width, text.width), icon.height + text.height);
    SetSize(size);
    return size;
}

int CHUDBitLabel::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_POSITION origin = GetScreenPos();
    const int32_t X = origin.x, Y = origin.y, W = m_Rect.width, H = m_Rect.height, g = m_Gap;
    const HUD_SIZE icon = m_Icon.GetSize();
    const HUD_SIZE text = TextSize();
    HUD_POSITION iconAt, textAt;
    switch (m_Arrangement) {
    case kIconRight:
        iconAt = HUD_POSITION(X + W - icon.width - g, Y + H / 2 - icon.height / 2);
        // Placed from the right edge: with a width of 100, a gap of 4, an icon 16 wide and a text
        // 50 wide, the icon starts at 80 and the text at 26, ending at 76, one gap before the
        // icon.
        textAt = HUD_POSITION(X + W - 2 * g - icon.width - text.width, Y + H / 2 - text.height / 2);
        break;
    case kIconAbove:
    case 3: // no placement of its own: stacked like 2
        // Stacked, the icon touches the top edge, and the gap is used only between the two.
        iconAt = HUD_POSITION(X + W / 2 - icon.width / 2, Y);
        textAt = HUD_POSITION(X + W / 2 - text.width / 2, Y + g + icon.height);
        break;
    default:
        iconAt = HUD_POSITION(X + g, Y + H / 2 - icon.height / 2);
        textAt = HUD_POSITION(X + icon.width + 2 * g, Y + H / 2 - text.height / 2);
        break;
    }
    // Both parts are cut to the window as well as to the message's clip. When that leaves nothing,
    // drawing is skipped, but the rectangles and tooltips below are still brought up to date.
    HUD_RECT clip(origin, GetSize());
    if (CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
        m_Icon.Draw(iconAt, clip);
        if (m_pText) {
            m_pText->SetExtent(text.width, text.height);
            m_pText->Draw(textAt, clip);
        }
    }
    m_IconRect = HUD_RECT(iconAt, icon);
    m_TextRect = HUD_RECT(textAt, text);
    if (m_pIconTips)
        m_pIconTips->Show(HUD_POSITION(X + m_IconTipsPoint.x, Y + m_IconTipsPoint.y));
    if (m_pTextTips)
        m_pTextTips->Show(HUD_POSITION(X + m_TextTipsPoint.x, Y + m_TextTipsPoint.y));
    return 0;
}

void CHUDBitLabel::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    const HUD_POSITION pointer(message->m_Origin.x + message->m_Pos.x, message->m_Origin.y + message->m_Pos.y);
    const HUD_POSITION origin = GetScreenPos();
    auto track = [&](IHUDTips* tips, const HUD_RECT& part, HUD_POSITION& point, bool centreVertically) {
        if (!tips)
            return;
        // The pointer and the stored rectangle are both in screen coordinates.
        if (!part.Contains(pointer)) {
            if (tips->IsEnabled())
                tips->SetEnabled(false);
            return;
        }
        const HUD_POSITION placed = PlaceTips(pointer, tips->GetSize(), centreVertically);
        // Kept relative to the window so that the tooltip moves with it: placed at (210, 120) over
        // a window at (200, 100), it is stored as (10, 20).
        point = HUD_POSITION(placed.x - origin.x, placed.y - origin.y);
        tips->SetEnabled(true);
    };
    track(m_pIconTips, m_IconRect, m_IconTipsPoint, false);
    track(m_pTextTips, m_TextRect, m_TextTipsPoint, true);
}

// Both tooltips go off here, since a pointer that has left may bring no further move to switch
// them off.
void CHUDBitLabel::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    if (m_pIconTips)
        m_pIconTips->SetEnabled(false);
    if (m_pTextTips)
        m_pTextTips->SetEnabled(false);
}
