// CHUDSplitFrame: a nine-piece frame drawn from a split style. The corners
// keep their size, the edges stretch along one axis and the centre both
// ways, so one small picture frames a window of any size. Changes of style,
// size or state are resolved once, at the next draw or query; the quads
// cut to the clip are kept until the layout, the colour, the position or
// the clip of a draw differs. A draw that only moves a frame lying wholly
// inside its clip, before and after, moves the kept quads.
#pragma once

#include <cstdint>

#include "HUDDrawBatcher.h"
#include "HUDDrawRecords.h"
#include "HUDGeometry.h"
#include "HUDStyles.h"

class CHUDSplitFrame {
public:
    CHUDSplitFrame();

    // Owners set these at every draw: the unchanged case costs no call.
    void SetSize(const HUD_SIZE& size)
    {
        if (size.width == m_Size.width && size.height == m_Size.height)
            return;
        m_Size = size;
        m_bDirty = 1;
    }
    void SetStyle(const HUDSplitStyle* style)
    {
        if (style == m_pStyle)
            return;
        m_pStyle = style;
        m_bDirty = 1;
    }
    // 0 to 6; another index keeps the pieces of the state shown before.
    void SetState(int32_t state)
    {
        if (state == m_State)
            return;
        m_State = state;
        m_bDirty = 1;
    }
    void SetColor(uint32_t color) { m_Color = color; }
    uint32_t GetColor() const { return m_Color; }
    HUD_SIZE GetSize() const { return m_Size; }
    const HUDSplitStyle* GetStyle() const { return m_pStyle; }
    int32_t GetState() const { return m_State; }

    // The piece at that row and column, laid out first when due; (1, 1) is
    // the client area.
    HUD_RECT GetPieceRect(int32_t row, int32_t column);
    // Left and right edge widths, top and bottom edge heights.
    HUD_SIZE GetBorderSize();
    // The smallest size the style can be drawn at (state 0, unscaled).
    HUD_SIZE GetMinSize() const;
    // Whether the pieces of some state, scaled as a draw scales them, can be
    // laid out at the size; true without a style (the pieces last copied
    // are drawn then).
    bool FitsInSomeState(const HUD_SIZE& size) const;
    // The tallest client piece (1, 1) of the style's states, scaled: the
    // client area of a frame too small to be laid out. 0 without a style.
    int32_t GetTallestClientPiece() const;
    // 0 when nothing was drawn (too small a frame).
    int Draw(const HUD_POSITION& position, const HUD_RECT& clip)
    {
        if (m_bDirty || m_bQuadsDue || !m_bDrawable || m_Color != m_QuadsColor || position.x != m_QuadsAt.x ||
            position.y != m_QuadsAt.y || clip.x != m_QuadsClip.x || clip.y != m_QuadsClip.y ||
            clip.width != m_QuadsClip.width || clip.height != m_QuadsClip.height)
            return DrawChanged(position, clip);
        CHUDDrawBatcher* batcher = GetDrawBatcher();
        batcher->SetTexture(m_Pieces[0].texture);
        batcher->AddTexturedQuads(m_Quads, 9);
        return 1;
    }

private:
    void LayoutPieces();
    int DrawChanged(const HUD_POSITION& position, const HUD_RECT& clip);
    // The kept quads moved to the position when they stay uncut inside the
    // clip; false (nothing changed) otherwise.
    bool MoveQuads(const HUD_POSITION& position, const HUD_RECT& clip);
    // The pieces placed at the position and cut to the clip.
    void PlaceQuads(const HUD_POSITION& position, const HUD_RECT& clip);

    int32_t m_bDirty = 1;
    int32_t m_bQuadsDue = 1;
    int32_t m_bDrawable = 1;
    HUD_SIZE m_Size;
    uint32_t m_Color = 0xFFFFFFFF;
    const HUDSplitStyle* m_pStyle = nullptr;
    HUDStylePiece m_Source[9]; // the pieces of the state last copied, as the style has them
    HUDStylePiece m_Pieces[9]; // laid out for the size
    // The laid-out pieces' bounds, relative to the frame.
    int64_t m_BoundsLeft = 0, m_BoundsTop = 0, m_BoundsRight = 0, m_BoundsBottom = 0;
    int32_t m_State = 0;
    HUDTexturedQuad m_Quads[9]; // the last draw's, for its position, clip and colour
    HUD_POSITION m_QuadsAt;
    HUD_RECT m_QuadsClip;
    uint32_t m_QuadsColor = 0;
    // Every kept quad lay wholly inside its clip, uncut.
    bool m_bQuadsInside = false;
};
