/*
 * Places and draws a framed text tooltip. SetText stores the text and marks the layout as due; the
 * first call that needs the box's size, its text rectangle or a drawing then measures and frames
 * it and clears the mark. Show is the combined path: Place asks for the size and keeps the
 * position, then DrawAt draws there. Styles are looked up once, in the constructor.
 */
#include "HUDTips.h"

#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"

namespace {
constexpr uint32_t kTipsTextFormat = CHUDText::kLineFeeds | CHUDText::kCenter | CHUDText::kMiddle;
constexpr int32_t kTipsFrameStyle = 1005;
constexpr float kTipsDepth = 0.1f;
} // namespace

HUD_POSITION PlaceTips(const HUD_POSITION& pointer, const HUD_SIZE& box, bool centreVertically)
{
    const HUD_SIZE icon = GetDefaultIconSize();
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    // 64-bit sums: hostile sizes must not wrap the comparisons.
    auto overflowsX = [&](int64_t x) { return x + box.width > screen.width; };
    auto overflowsY = [&](int64_t y) { return y + box.height > screen.height; };
    int64_t x = pointer.x;
    int64_t y = int64_t(pointer.y) + icon.height;
    // Above the pointer the box keeps the pointer's own x; below it, the box also moves one icon
    // width right. With an 800x600 screen, a 32x32 icon and a 100x40 box, pointer (300, 100) gives
    // (332, 132) and pointer (750, 570) gives (650, 530).
    if (overflowsY(y)) {
        y = int64_t(pointer.y) - box.height;
        if (overflowsX(x))
            x = int64_t(pointer.x) - box.width;
    } else {
        x = int64_t(pointer.x) + icon.width;
        if (overflowsX(x))
            x = int64_t(pointer.x) - box.width;
    }
    // A move to the left can end below 0, so both ends of the axis are tested: a 100 wide box at
    // pointer x 60 on a 120 wide screen comes to -40 and is centred at 10.
    if (overflowsX(x) || x < 0)
        x = (int64_t(screen.width) - box.width) / 2;
    if (centreVertically && (overflowsY(y) || y < 0))
        y = (int64_t(screen.height) - box.height) / 2;
    return HUD_POSITION(int32_t(x), int32_t(y));
}

int IHUDTips::Show(const HUD_POSITION& pointer)
{
    if (!m_bEnabled || !m_bHasContent)
        return 0;
    return DrawAt(Place(pointer));
}

HUD_POSITION IHUDTips::Place(const HUD_POSITION& pointer)
{
    m_Position = PlaceTips(pointer, GetSize());
    return m_Position;
}

CHUDTips::CHUDTips()
{
    CHUDRes* res = GetHUDRes();
    m_pColorStyle = res->GetColorStyle(kHUDDefaultStyleId);
    m_pFrameStyle = res->GetSplitStyle(kTipsFrameStyle);
    m_pFontStyle = res->GetFontStyle(kHUDDefaultStyleId);
}

CHUDTips::~CHUDTips()
{
    if (m_pText)
        GetHUDSystem()->FreeText(m_pText);
}

void CHUDTips::Release()
{
    if (DropRef() <= 0)
        GetHUDSystem()->FreeTips(this);
}

int CHUDTips::SetText(const std::u16string& text)
{
    if (!m_pText) {
        m_pText = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (m_pText)
            m_pText->SetFont(m_pFontStyle);
    }
    // On failure the content flag goes down as well, so Show draws nothing even if an earlier text
    // was accepted.
    if (!m_pText || !m_pText->HasFont()) {
        m_bHasContent = false;
        return 0;
    }
    m_pText->SetText(text.c_str(), int32_t(text.size()));
    m_pText->SetFormat(kTipsTextFormat);
    m_bLayoutDue = true;
    m_bHasContent = true;
    return 1;
}

void CHUDTips::LayOut()
{
    if (!m_bLayoutDue)
        return;
    // m_pText needs no null test from here on: SetText marks the layout as due only once it has a
    // text object.
    m_bLayoutDue = false;
    // Lines at line feeds: the measured size does not depend on the extent
    // the text had before.
    HUD_SIZE size = m_pText->GetSize();
    m_pText->SetExtent(size.width, size.height);
    m_Frame.SetStyle(m_pFrameStyle);
    const HUD_SIZE border = m_Frame.GetBorderSize();
    size.width += border.width;
    size.height += border.height;
    m_Frame.SetSize(size);
    m_Size = size;
    m_TextRect = m_Frame.GetPieceRect(1, 1);
}

HUD_SIZE CHUDTips::GetSize()
{
    LayOut();
    return m_Size;
}

const HUD_RECT& CHUDTips::GetTextRect()
{
    LayOut();
    return m_TextRect;
}

const std::u16string& CHUDTips::GetText() const
{
    return m_pText ? m_pText->GetText() : kHUDNoText;
}

int CHUDTips::DrawAt(const HUD_POSITION& position)
{
    LayOut();
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    // The depth in force is read first and put back last, so that whatever is drawn after the tip
    // carries on at its former depth.
    const float depth = batcher->GetDepth();
    batcher->FreezeDepth();
    batcher->SetDepth(kTipsDepth);
    const HUD_RECT& screen = GetHUDSystem()->GetScreenRect();
    m_Frame.Draw(position, screen);
    if (m_pText) {
        const uint32_t colour = m_pColorStyle ? m_pColorStyle->colors[0][kStateNormal] : 0xFFFFFFFF;
        m_pText->SetColor(colour);
        m_pText->Draw(HUD_POSITION(position.x + m_TextRect.x, position.y + m_TextRect.y), screen);
    }
    batcher->UnfreezeDepth();
    batcher->SetDepth(depth);
    return 1;
}
