/*
 * Builds a rich-text tooltip from the inside out: the label's content gives the height, the
 * frame's border is added around it, and the middle frame piece places the label. Init sets width
 * and style, SetContent creates the label on first use, appends to it and runs UpdateLayout, and
 * DrawAt then only paints the stored layout. The width is kept in layout units and multiplied by
 * the UI scale at each layout.
 */
#include "HUDRichTips.h"

#include "HUDDrawBatcher.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDSystem.h"
#include "ObjectBankMgr.h"

namespace {
// In front of every window.
constexpr float kTipsDepth = 0.1f;
} // namespace

CHUDRichTips::~CHUDRichTips()
{
    delete m_pLabel;
    delete m_pIcon;
}

void CHUDRichTips::Release()
{
    if (DropRef() <= 0)
        CObjectBankMgr::GetInstance()->DestroyTips(this);
}

void CHUDRichTips::Init(int32_t width)
{
    m_Width = width;
    m_pFrameStyle = GetHUDRes()->GetSplitStyle(kHUDDefaultStyleId);
    delete m_pLabel;
    m_pLabel = nullptr;
    m_bHasContent = true;
}

void CHUDRichTips::SetFrameStyle(const HUDSplitStyle* style)
{
    m_pFrameStyle = style;
    m_Frame.SetStyle(style);
}

void CHUDRichTips::SetIcon(int32_t bgStyleId)
{
    if (!m_pIcon)
        m_pIcon = new CHUDBGImage();
    const HUDBGStyle* style = GetHUDRes()->GetBGStyle(bgStyleId);
    // A style whose id differs from the requested one is accepted only when the default was asked
    // for; otherwise the icon keeps what it had.
    if (style && (style->id == bgStyleId || bgStyleId == kHUDDefaultStyleId))
        m_pIcon->SetStyle(&style->sets[0]);
}

CHUDRichLabel* CHUDRichTips::SetContent(const char* markup)
{
    if (!m_pLabel) {
        // The cast drops the fraction: 133 units at scale 1.25 give 166 pixels. The height starts
        // at 0 because UpdateLayout sets it from the content.
        const int32_t width = int32_t(float(m_Width) * GetHUDSystem()->GetUIScale());
        m_pLabel = new CHUDRichLabel(nullptr, -1, HUD_RECT(0, 0, width, 0));
    }
    m_pLabel->AppendContent(markup);
    UpdateLayout();
    return m_pLabel;
}

// Needs a label, so SetContent must come first. Content of 250 by 80 in a frame whose border takes
// 16 by 16 makes a tooltip of 266 by 96.
void CHUDRichTips::UpdateLayout()
{
    const int32_t width = int32_t(float(m_Width) * GetHUDSystem()->GetUIScale());
    const int32_t height = m_pLabel->GetContentSize()->height;
    m_pLabel->SetSize(HUD_SIZE(width, height));
    m_Frame.SetStyle(m_pFrameStyle);
    m_Frame.SetState(0);
    const HUD_SIZE border = m_Frame.GetBorderSize();
    m_Size = HUD_SIZE(width + border.width, height + border.height);
    m_Frame.SetSize(m_Size);
    m_pLabel->SetPos(m_Frame.GetPieceRect(1, 1).GetPos());
}

int CHUDRichTips::DrawAt(const HUD_POSITION& position)
{
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    const float depth = batcher->GetDepth();
    // The batcher's depth is shared with other drawing, so it is saved above and put back at the
    // end.
    batcher->FreezeDepth();
    batcher->SetDepth(kTipsDepth);
    const HUD_RECT& screen = GetHUDSystem()->GetScreenRect();
    m_Frame.Draw(position, screen);
    if (m_pLabel) {
        CHUDRenderMessage message(position, screen, 0);
        m_pLabel->Render(&message);
    }
    if (m_pIcon) {
        const HUD_RECT corner = m_Frame.GetPieceRect(0, 2);
        const HUD_SIZE icon = m_pIcon->GetSize();
        // The icon's right edge meets the corner piece's left edge: with position.x 100, corner.x
        // 250 and a 32-wide icon it starts at 318.
        m_pIcon->Draw(HUD_POSITION(position.x + corner.x - icon.width, position.y + corner.height), screen);
    }
    batcher->UnfreezeDepth();
    batcher->SetDepth(depth);
    return 1;
}

void* CHUDRichTips::operator new(size_t size)
{
    // Plain new must not return null, so an empty result becomes an exception here, while the
    // nothrow form passes it on.
    if (void* memory = CObjectBankMgr::TakeMemory(size))
        return memory;
    throw std::bad_alloc();
}

void* CHUDRichTips::operator new(size_t size, const std::nothrow_t&) noexcept
{
    return CObjectBankMgr::TakeMemory(size);
}

void CHUDRichTips::operator delete(void* memory, size_t size) noexcept
{
    CObjectBankMgr::GiveMemory(memory, size);
}
