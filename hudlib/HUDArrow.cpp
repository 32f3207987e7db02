/*
 * Draws an arrow between two windows from fixed pictures and stretched shafts. Connect picks an
 * end point on the edge of each window, and BuildPath turns the two points into a parts mask, part
 * positions relative to the arrow's window and that window's own rectangle, which Render reads at
 * each draw. A bent path leaves its start vertically and reaches its end horizontally, so its head
 * points left or right. The arrow does not follow its windows: Connect has to be called again when
 * one of them moves.
 */
#include "HUDArrow.h"

#include <cstdlib>

#include "HUDRes.h"

namespace {
// Indexed by the picture enum, so the order matters: bends 4 and 5 take 1026 and 1027, while bends
// 6 and 7 take 1024 and 1025.
constexpr int32_t kPictureStyles[CHUDArrow::kPictureCount] = {1020, 1021, 1022, 1023, 1026, 1027, 1024, 1025};
// Horizontal first, then vertical, the order of m_ShaftRects and of the bits tested in Render.
constexpr int32_t kShaftStyles[2] = {1012, 1013};
} // namespace

CHUDArrow::CHUDArrow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeArrow, parent, id, rect)
{
    CHUDRes* res = GetHUDRes();
    for (int32_t i = 0; i < kPictureCount; ++i) {
        // A style that is not found gives a null set: that picture then draws nothing but keeps
        // its former size, which BuildPath still reads.
        const HUDBGStyle* style = res->GetBGStyle(kPictureStyles[i]);
        m_Pictures[i].SetStyle(style ? &style->sets[0] : nullptr);
    }
    for (int32_t i = 0; i < 2; ++i)
        m_Shafts[i].SetStyle(res->GetSplitStyle(kShaftStyles[i]));
}

CHUDArrow::~CHUDArrow() = default;

// Null windows and coinciding centres answer 0 before anything is changed, so an arrow built
// earlier stays as it was.
int CHUDArrow::Connect(CHUDWindow* from, CHUDWindow* to)
{
    if (!from || !to)
        return 0;
    const HUD_RECT a = from->GetRect();
    const HUD_RECT b = to->GetRect();
    // Halves drop the remainder: a window 41 wide reaches 20 to each side of its centre in all
    // that follows.
    const int32_t ahw = a.width / 2, ahh = a.height / 2, bhw = b.width / 2, bhh = b.height / 2;
    const HUD_POSITION A(a.x + ahw, a.y + ahh);
    const HUD_POSITION B(b.x + bhw, b.y + bhh);
    const int32_t dx = B.x - A.x;
    const int32_t dy = B.y - A.y;
    if (dx == 0 && dy == 0)
        return 0;
    const int32_t bLeft = B.x - bhw, bRight = B.x + bhw, bTop = B.y - bhh, bBottom = B.y + bhh;
    HUD_POSITION start, end;
    // The longer distance between the centres decides the branch; equal distances go to the
    // horizontal one. Here the arrow starts at the middle of the source's top or bottom edge. It
    // bends to a side of the target unless the source's centre column crosses the target, when it
    // runs straight down or up that column.
    if (std::abs(dx) < std::abs(dy)) {
        start = dy >= 1 ? HUD_POSITION(A.x, A.y + ahh) : HUD_POSITION(A.x, A.y - ahh);
        if (A.x < bLeft)
            end = HUD_POSITION(bLeft, B.y);
        else if (A.x > bRight)
            end = HUD_POSITION(bRight, B.y);
        else
            end = HUD_POSITION(A.x, dy >= 1 ? bTop : bBottom);
    } else {
        // Horizontal: from the side facing the target, or from the top or
        // bottom when the source lies above or below the target.
        const int32_t side = dx > 0 ? ahw : -ahw;
        const int32_t edge = dx > 0 ? bLeft : bRight;
        // With a source of (0, 0, 40, 20) and a target of (100, 100, 40, 20) the centres are (20,
        // 10) and (120, 110). 10 is above the target's top of 100, so the arrow runs from (20, 20)
        // to (100, 110) with one bend.
        if (A.y < bTop) {
            start = HUD_POSITION(A.x, A.y + ahh);
            end = HUD_POSITION(edge, B.y);
        } else if (A.y > bBottom) {
            start = HUD_POSITION(A.x, A.y - ahh);
            end = HUD_POSITION(edge, B.y);
        } else {
            // The end keeps the source's row instead of the target's centre row, which makes the
            // vertical offset 0 and the arrow straight.
            start = HUD_POSITION(A.x + side, A.y);
            end = HUD_POSITION(edge, A.y);
        }
    }
    return BuildPath(start, end);
}

// The signs of the two offsets choose one of eight shapes. Each shape sets the window to the
// bounding box in parent coordinates and places its parts relative to that box, so Render only
// adds the screen position.
int CHUDArrow::BuildPath(const HUD_POSITION& S, const HUD_POSITION& E)
{
    const int32_t e = E.x - S.x;
    const int32_t f = E.y - S.y;
    // Parts the new shape does not use must not keep the places of the path before.
    for (HUD_POSITION& point : m_Points)
        point = HUD_POSITION();
    for (HUD_RECT& rect : m_ShaftRects)
        rect = HUD_RECT();
    HUD_RECT& hShaft = m_ShaftRects[0];
    HUD_RECT& vShaft = m_ShaftRects[1];
    auto size = [this](int32_t picture) { return m_Pictures[picture].GetSize(); };
    // Pictures take bits 0 to 7, below the shaft bits 0x100 and 0x200.
    auto bit = [](int32_t picture) { return 1u << picture; };
    HUD_RECT window(S.x, S.y, 0, 0);
    uint32_t mask = 0;
    if (e > 0) {
        const int32_t headW = size(kHeadRight).width;
        if (f == 0) {
            const HUD_SIZE p = size(kHeadRight);
            mask = bit(kHeadRight) | kHorizontalShaft;
            window = HUD_RECT(S.x, S.y - p.height / 2, e, p.height);
            // The shaft gets what the head leaves: an offset of 100 and a head 16 wide give a
            // shaft of 84.
            hShaft = HUD_RECT(0, 0, e - p.width, p.height);
            m_Points[kHeadRight] = HUD_POSITION(e - p.width, 0);
        } else if (f < 0) {
            const HUD_SIZE p = size(kBend5);
            const int32_t w = p.width, h = p.height;
            mask = bit(kHeadRight) | bit(kBend5) | kHorizontalShaft | kVerticalShaft;
            // The box starts half a bend left of the start and half a bend above the end, which
            // centres the vertical shaft on the start's column and the horizontal one on the end's
            // row.
            window = HUD_RECT(S.x - w / 2, E.y - h / 2, e + w / 2, h / 2 - f);
            m_Points[kBend5] = HUD_POSITION(0, 0);
            vShaft = HUD_RECT(0, h, w, -f - h / 2);
            hShaft = HUD_RECT(w, 0, window.width - w - headW, h);
            m_Points[kHeadRight] = HUD_POSITION(window.width - headW, 0);
        } else {
            const HUD_SIZE p = size(kBend7);
            const int32_t w = p.width, h = p.height;
            mask = bit(kHeadRight) | bit(kBend7) | kHorizontalShaft | kVerticalShaft;
            // With 16 by 16 pictures, a start of (20, 20) and an end of (100, 110), the box is
            // (12, 20, 88, 98). The vertical shaft is 82 high, the bend sits at (0, 82), the
            // horizontal shaft is 88 - 16 - 16 = 56 wide and the head sits at (72, 82), its tip at
            // x 100.
            window = HUD_RECT(S.x - w / 2, S.y, e + w / 2, f + h / 2);
            vShaft = HUD_RECT(0, 0, w, f - h / 2);
            m_Points[kBend7] = HUD_POSITION(0, f - h / 2);
            hShaft = HUD_RECT(w, f - h / 2, window.width - w - headW, h);
            m_Points[kHeadRight] = HUD_POSITION(window.width - headW, f - h / 2);
        }
    } else if (e == 0) {
        if (f < 0) {
            const HUD_SIZE p = size(kHeadUp);
            mask = bit(kHeadUp) | kVerticalShaft;
            window = HUD_RECT(S.x - p.width / 2, E.y, p.width, -f);
            m_Points[kHeadUp] = HUD_POSITION(0, 0);
            vShaft = HUD_RECT(0, p.height, p.width, -f - p.height);
        } else if (f > 0) {
            const HUD_SIZE p = size(kHeadDown);
            mask = bit(kHeadDown) | kVerticalShaft;
            window = HUD_RECT(S.x - p.width / 2, S.y, p.width, f);
            vShaft = HUD_RECT(0, 0, p.width, f - p.height);
            m_Points[kHeadDown] = HUD_POSITION(0, f - p.height);
        }
    } else {
        const int32_t headW = size(kHeadLeft).width;
        if (f == 0) {
            const HUD_SIZE p = size(kHeadLeft);
            mask = bit(kHeadLeft) | kHorizontalShaft;
            window = HUD_RECT(E.x, S.y - p.height / 2, -e, p.height);
            m_Points[kHeadLeft] = HUD_POSITION(0, 0);
            hShaft = HUD_RECT(p.width, 0, -e - p.width, p.height);
        } else if (f < 0) {
            const HUD_SIZE p = size(kBend4);
            const int32_t w = p.width, h = p.height;
            mask = bit(kHeadLeft) | bit(kBend4) | kHorizontalShaft | kVerticalShaft;
            // The offset is negative here, so w / 2 - e widens the box: it runs from the end to
            // half a bend right of the start, and the bend takes its right end.
            window = HUD_RECT(E.x, E.y - h / 2, w / 2 - e, h / 2 - f);
            m_Points[kHeadLeft] = HUD_POSITION(0, 0);
            hShaft = HUD_RECT(headW, 0, window.width - w - headW, h);
            m_Points[kBend4] = HUD_POSITION(window.width - w, 0);
            vShaft = HUD_RECT(window.width - w, h, w, -f - h / 2);
        } else {
            const HUD_SIZE p = size(kBend6);
            const int32_t w = p.width, h = p.height;
            mask = bit(kHeadLeft) | bit(kBend6) | kHorizontalShaft | kVerticalShaft;
            window = HUD_RECT(E.x, S.y, w / 2 - e, f + h / 2);
            vShaft = HUD_RECT(window.width - w, 0, w, f - h / 2);
            m_Points[kBend6] = HUD_POSITION(window.width - w, f - h / 2);
            hShaft = HUD_RECT(headW, f - h / 2, window.width - w - headW, h);
            m_Points[kHeadLeft] = HUD_POSITION(0, f - h / 2);
        }
    }
    // When start and end coincide no shape was chosen: the mask is 0, the window becomes empty at
    // the start and the answer is 0.
    m_Mask = mask;
    SetPos(window.GetPos());
    SetSize(window.GetSize());
    return mask != 0 ? 1 : 0;
}

int CHUDArrow::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_POSITION at = GetScreenPos();
    for (int32_t i = 0; i < kPictureCount; ++i)
        if (m_Mask & (1u << i))
            m_Pictures[i].Draw(HUD_POSITION(at.x + m_Points[i].x, at.y + m_Points[i].y), message->m_Clip);
    const uint32_t shaftBits[2] = {kHorizontalShaft, kVerticalShaft};
    for (int32_t i = 0; i < 2; ++i)
        if (m_Mask & shaftBits[i]) {
            // The rectangle's position is relative to the window, and the frame has to take its
            // size before it draws.
            const HUD_RECT& rect = m_ShaftRects[i];
            m_Shafts[i].SetSize(rect.GetSize());
            m_Shafts[i].Draw(HUD_POSITION(at.x + rect.x, at.y + rect.y), message->m_Clip);
        }
    return 0;
}
