#include "HUDSplitFrame.h"

#include <algorithm>

#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDSystem.h"

namespace {

int32_t Scaled(int32_t value)
{
    HUD_SIZE size(value, 0);
    GetHUDSystem()->ScalePoint(size);
    return size.width;
}

} // namespace

CHUDSplitFrame::CHUDSplitFrame()
{
    m_pStyle = GetHUDRes()->GetSplitStyle(kHUDDefaultStyleId);
    if (m_pStyle)
        std::copy(std::begin(m_pStyle->states[0]), std::end(m_pStyle->states[0]), m_Source);
    std::copy(std::begin(m_Source), std::end(m_Source), m_Pieces);
}

void CHUDSplitFrame::LayoutPieces()
{
    m_bDirty = 0;
    m_bQuadsDue = 1;
    m_bDrawable = 1;
    if (m_pStyle && m_State >= 0 && m_State < kStateCount)
        std::copy(std::begin(m_pStyle->states[m_State]), std::end(m_pStyle->states[m_State]), m_Source);
    std::copy(std::begin(m_Source), std::end(m_Source), m_Pieces);

    int32_t w[9], h[9];
    for (int i = 0; i < 9; ++i) {
        w[i] = m_Pieces[i].width = Scaled(m_Pieces[i].width);
        h[i] = m_Pieces[i].height = Scaled(m_Pieces[i].height);
    }
    // A plain grid first.
    int64_t rowTop = 0;
    for (int row = 0; row < 3; ++row) {
        int64_t x = 0;
        for (int column = 0; column < 3; ++column) {
            HUDStylePiece& piece = m_Pieces[row * 3 + column];
            piece.x = int32_t(x);
            piece.y = int32_t(rowTop);
            x += piece.width;
        }
        rowTop += h[row * 3];
    }

    const int64_t W = m_Size.width, H = m_Size.height;
    const int64_t minWidth = std::max({int64_t(w[0]) + w[2], int64_t(w[3]) + w[5], int64_t(w[6]) + w[8]});
    if (W < minWidth || H < int64_t(h[0]) + h[6]) {
        m_bDrawable = 0;
        return;
    }
    const int64_t m = H - h[0] - h[6];
    auto place = [&](int i, int64_t x, int64_t y) {
        m_Pieces[i].x = int32_t(x);
        m_Pieces[i].y = int32_t(y);
    };
    place(0, 0, 0);
    place(1, w[0], 0);
    m_Pieces[1].width = int32_t(W - w[0] - w[2]);
    place(2, W - w[2], 0);
    place(3, 0, h[0]);
    m_Pieces[3].height = int32_t(m);
    place(4, w[3], h[1]);
    m_Pieces[4].width = int32_t(W - w[3] - w[5]);
    m_Pieces[4].height = int32_t(m);
    place(5, W - w[5], h[2]);
    m_Pieces[5].height = int32_t(m);
    place(6, 0, m + h[0]);
    place(7, w[6], m + h[1]);
    m_Pieces[7].width = int32_t(W - w[6] - w[8]);
    place(8, W - w[8], m + h[2]);

    m_BoundsLeft = m_BoundsTop = INT64_MAX;
    m_BoundsRight = m_BoundsBottom = INT64_MIN;
    for (const HUDStylePiece& piece : m_Pieces) {
        m_BoundsLeft = std::min<int64_t>(m_BoundsLeft, piece.x);
        m_BoundsTop = std::min<int64_t>(m_BoundsTop, piece.y);
        m_BoundsRight = std::max(m_BoundsRight, int64_t(piece.x) + piece.width);
        m_BoundsBottom = std::max(m_BoundsBottom, int64_t(piece.y) + piece.height);
    }
}

HUD_RECT CHUDSplitFrame::GetPieceRect(int32_t row, int32_t column)
{
    if (m_bDirty)
        LayoutPieces();
    if (row < 0 || row > 2 || column < 0 || column > 2)
        return HUD_RECT();
    const HUDStylePiece& piece = m_Pieces[row * 3 + column];
    return HUD_RECT(piece.x, piece.y, piece.width, piece.height);
}

HUD_SIZE CHUDSplitFrame::GetBorderSize()
{
    if (m_bDirty)
        LayoutPieces();
    return HUD_SIZE(m_Pieces[3].width + m_Pieces[5].width, m_Pieces[1].height + m_Pieces[7].height);
}

HUD_SIZE CHUDSplitFrame::GetMinSize() const
{
    if (!m_pStyle)
        return HUD_SIZE();
    const HUDStylePiece* p = m_pStyle->states[0];
    const int32_t width = std::max({p[0].width + p[2].width, p[3].width + p[5].width, p[6].width + p[8].width});
    return HUD_SIZE(width, p[0].height + p[6].height);
}

bool CHUDSplitFrame::FitsInSomeState(const HUD_SIZE& size) const
{
    if (!m_pStyle)
        return true;
    const CHUDSystem* system = GetHUDSystem();
    for (const HUDStylePiece* pieces : m_pStyle->states) {
        const auto scaled = [&](int32_t value) { return int64_t(system->ScaleLength(value)); };
        // As LayoutPieces decides, the height first.
        if (size.height < scaled(pieces[0].height) + scaled(pieces[6].height))
            continue;
        const int64_t minWidth = std::max({scaled(pieces[0].width) + scaled(pieces[2].width),
                                           scaled(pieces[3].width) + scaled(pieces[5].width),
                                           scaled(pieces[6].width) + scaled(pieces[8].width)});
        if (size.width >= minWidth)
            return true;
    }
    return false;
}

int32_t CHUDSplitFrame::GetTallestClientPiece() const
{
    int32_t tallest = 0;
    if (m_pStyle)
        for (const HUDStylePiece* pieces : m_pStyle->states)
            tallest = std::max(tallest, Scaled(pieces[4].height));
    return tallest;
}

void CHUDSplitFrame::PlaceQuads(const HUD_POSITION& position, const HUD_RECT& clip)
{
    m_bQuadsDue = 0;
    m_QuadsAt = position;
    m_QuadsClip = clip;
    m_QuadsColor = m_Color;
    m_bQuadsInside = true;
    for (int i = 0; i < 9; ++i) {
        const HUDStylePiece& piece = m_Pieces[i];
        HUDTexturedQuad& quad = m_Quads[i];
        quad.u = piece.u;
        quad.v = piece.v;
        quad.uExtent = piece.uExtent;
        quad.vExtent = piece.vExtent;
        const HUD_RECT rect(Clamp32(int64_t(position.x) + piece.x), Clamp32(int64_t(position.y) + piece.y),
                            piece.width, piece.height);
        if (!CHUDDrawBatcher::IsInside(rect, clip))
            m_bQuadsInside = false;
        CHUDDrawBatcher::ClipTexturedQuad(rect, clip, quad);
        quad.color = m_Color;
    }
}

int CHUDSplitFrame::DrawChanged(const HUD_POSITION& position, const HUD_RECT& clip)
{
    if (m_bDirty)
        LayoutPieces();
    if (!m_bDrawable)
        return 0;
    if (m_bQuadsDue || m_Color != m_QuadsColor || !m_bQuadsInside || !MoveQuads(position, clip))
        PlaceQuads(position, clip);
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    batcher->SetTexture(m_Pieces[0].texture);
    batcher->AddTexturedQuads(m_Quads, 9);
    return 1;
}

bool CHUDSplitFrame::MoveQuads(const HUD_POSITION& position, const HUD_RECT& clip)
{
    // Every piece lay uncut inside the old clip; when the moved pieces all
    // lie inside the new one, placing them again would only move them.
    if (int64_t(position.x) + m_BoundsLeft < clip.x || int64_t(position.y) + m_BoundsTop < clip.y ||
        int64_t(position.x) + m_BoundsRight > int64_t(clip.x) + clip.width ||
        int64_t(position.y) + m_BoundsBottom > int64_t(clip.y) + clip.height)
        return false;
    const int64_t dx = int64_t(position.x) - m_QuadsAt.x;
    const int64_t dy = int64_t(position.y) - m_QuadsAt.y;
    for (HUDTexturedQuad& quad : m_Quads) {
        quad.x = int32_t(quad.x + dx);
        quad.y = int32_t(quad.y + dy);
    }
    m_QuadsAt = position;
    m_QuadsClip = clip;
    return true;
}
