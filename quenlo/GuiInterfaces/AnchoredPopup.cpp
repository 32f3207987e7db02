// The anchored pop-up window's placement.
#include "AnchoredPopup.h"

#include "HUDRichLabel.h"
#include "HUDSystem.h"

// Picks which of eight placements suits the anchor and the window size, then moves the window.
// SetAnchorAndPlace chooses afresh, while SetAnchor keeps the current index; both end in
// MoveToAnchor, which subtracts that index's offset. The index also selects the visible arrow, so
// arrows and offsets must be filled in the same order.
CAnchoredPopup::CAnchoredPopup() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    Reset();
}

CAnchoredPopup::~CAnchoredPopup() = default;

void CAnchoredPopup::Reset()
{
    m_Arrows.fill(nullptr);
    m_Extras.fill(nullptr);
    m_Offsets.fill(HUD_POSITION(0, 0));
    m_nPlacement = 5;
    m_Anchor = HUD_POSITION(200, 200);
    m_pTextLabel = nullptr;
}

void CAnchoredPopup::MoveToAnchor()
{
    const HUD_POSITION& offset = m_Offsets[size_t(m_nPlacement)];
    SetPos(HUD_POSITION(m_Anchor.x - offset.x, m_Anchor.y - offset.y));
}

void CAnchoredPopup::SetAnchor(const HUD_POSITION& point)
{
    m_Anchor = point;
    MoveToAnchor();
}

void CAnchoredPopup::SetAnchorAndPlace(const HUD_POSITION& point)
{
    m_Anchor = point;
    UpdatePlacement();
}

bool CAnchoredPopup::UpdatePlacement()
{
    HUD_SIZE screen(1024, 768);
    if (CHUDSystem* hud = GetHUDSystem())
        screen = hud->GetScreenSize();
    const HUD_SIZE size = GetSize();
    const bool left = m_Anchor.x <= size.width;
    const bool right = m_Anchor.x >= screen.width - size.width;
    const bool top = m_Anchor.y <= size.height;
    // Top is tested before the sides, and left before right. On a 1024 by 768 screen with a 200 by
    // 100 window, an anchor at (900, 50) is top and right, giving 3.
    if (left && top)
        m_nPlacement = 0;
    else if (top && !right)
        m_nPlacement = 1;
    else if (top)
        m_nPlacement = 3;
    else if (left)
        m_nPlacement = 4;
    else if (right)
        m_nPlacement = 7;
    else
        m_nPlacement = 5;
    for (int32_t i = 0; i < kPlacements; ++i)
        if (m_Arrows[size_t(i)])
            m_Arrows[size_t(i)]->Show(i == m_nPlacement);
    MoveToAnchor();
    return true;
}

int CAnchoredPopup::SetText(const char* markup)
{
    if (!m_pTextLabel)
        return 0;
    m_pTextLabel->Clear();
    return m_pTextLabel->AppendContent(markup ? markup : "");
}
