/*
 * Keeps a scroll position and the thumb that shows it in step. UpdateThumb derives the thumb from
 * range, position and window size; a drag runs the same proportion backwards in SetThumbOffset.
 * The mouse handlers ask HitTest which part the pointer is on and change the position through
 * MoveTo, the one place here that raises the change event. Render draws from the stored thumb and
 * hit part.
 */
#include "HUDScrollBar.h"

#include <typeinfo>

#include <algorithm>
#include <climits>

#include "HUDButton.h"
#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDWindowManager.h"

namespace {

int32_t ToInt(int64_t value)
{
    return int32_t(std::clamp(value, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

// The far edges are excluded, so adjoining parts do not share a pixel, and a zero or negative
// extent holds no point.
bool Inside(const HUD_POSITION& p, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return p.x >= x && p.y >= y && int64_t(p.x) < int64_t(x) + width && int64_t(p.y) < int64_t(y) + height;
}

} // namespace

CHUDScrollBar::CHUDScrollBar(CHUDContainer* parent, int32_t id, const HUD_RECT& rect, bool vertical)
    : CHUDWindow(kHUDTypeScrollBar, parent, id, rect), m_bVertical(vertical)
{
    CHUDRes* res = GetHUDRes();
    SetBGStyle(res->GetBGStyle(vertical ? 1002 : 1003));
    SetSplitStyle(res->GetSplitStyle(vertical ? 1004 : 1003));
    // Comes after the styles, because the minimum size and the thumb's least length use the arrow
    // and grip sizes that SetBGStyle reads.
    SetSize(rect.GetSize());
}

CHUDScrollBar::~CHUDScrollBar() = default;

// Across the bar the first arrow decides and the request is ignored; along it, both arrows and the
// grip must fit, so the track is at least as long as the grip.
HUD_SIZE CHUDScrollBar::MinimumSize(const HUD_SIZE& requested) const
{
    if (m_bVertical)
        return HUD_SIZE(m_FirstArrowSize.width,
                        std::max(requested.height,
                                 m_SecondArrowSize.height + m_GripSize.height + m_FirstArrowSize.height));
    return HUD_SIZE(std::max(requested.width, m_SecondArrowSize.width + m_GripSize.width + m_FirstArrowSize.width),
                    m_FirstArrowSize.height);
}

void CHUDScrollBar::SetSize(const HUD_SIZE& size)
{
    CHUDWindow::SetSize(MinimumSize(size));
    UpdateThumb();
}

void CHUDScrollBar::SetBGStyle(const HUDBGStyle* style)
{
    CHUDWindow::SetBGStyle(style);
    if (!style)
        return;
    m_FirstArrow.SetStyle(&style->sets[0]);
    m_SecondArrow.SetStyle(&style->sets[1]);
    m_Grip.SetStyle(&style->sets[2]);
    m_FirstArrowSize = m_FirstArrow.GetSize();
    m_SecondArrowSize = m_SecondArrow.GetSize();
    m_GripSize = m_Grip.GetSize();
}

void CHUDScrollBar::SetSplitStyle(const HUDSplitStyle* style)
{
    CHUDWindow::SetSplitStyle(style);
    m_ThumbBody.SetStyle(style);
}

// With minimum 0, step 5 and upper 92, 13 gives 10 and 92 gives 90, but 95 gives 92: the end may
// lie off the grid. Division truncates towards zero, so -7 first gives -5, which the last line
// lifts to 0.
int32_t CHUDScrollBar::SnapPos(int32_t value, int32_t minimum, int32_t upper) const
{
    const int64_t step = std::max(m_Step, 1);
    const int64_t snapped = int64_t(minimum) + step * ((int64_t(value) - minimum) / step);
    if (snapped > upper)
        return upper;
    return ToInt(std::max<int64_t>(snapped, minimum));
}

int CHUDScrollBar::SetScrollRange(int32_t minimum, int32_t maximum, int32_t page, int32_t step)
{
    if (!(minimum < maximum) || page < 1 || int64_t(maximum) - minimum < page || step < 1)
        return 0;
    m_Minimum = minimum;
    m_Maximum = maximum;
    m_Page = page;
    m_Step = step;
    // Fits the old position to the new range. The int32 subtraction cannot overflow, as the check
    // above put maximum - page at or above minimum.
    m_Position = SnapPos(m_Position, m_Minimum, m_Maximum - m_Page);
    UpdateThumb();
    return 1;
}

int CHUDScrollBar::SetScrollPos(int32_t position)
{
    m_Position = SnapPos(position, m_Minimum, ToInt(int64_t(m_Maximum) - m_Page));
    UpdateThumb();
    return 1;
}

void CHUDScrollBar::UpdateThumb()
{
    const HUD_SIZE size = GetSize();
    const int64_t track = int64_t(Along(size)) - Along(m_SecondArrowSize) - Along(m_FirstArrowSize);
    int64_t length = Along(m_ThumbSize);
    // An empty range would divide by zero, so the thumb keeps its former length. Otherwise 0..100
    // with page 10 on a track of 200 gives 10 * 200 / 100 = 20.
    if (m_Maximum != m_Minimum)
        length = int64_t(m_Page) * track / (int64_t(m_Maximum) - m_Minimum);
    length = std::max<int64_t>(length, Along(m_GripSize));
    const int64_t span = int64_t(m_Maximum) - m_Page - m_Minimum;
    // The position is spread over the track the thumb leaves free, so maximum - page puts the
    // thumb against the second arrow. In that example position 45 gives 45 * 180 / 90 = 90.
    const int64_t offset = span < 1 ? 0 : (int64_t(m_Position) - m_Minimum) * (track - length) / span;
    if (m_bVertical) {
        m_ThumbSize = HUD_SIZE(size.width, ToInt(length));
        m_ThumbOffset = HUD_POSITION(0, ToInt(offset));
    } else {
        m_ThumbSize = HUD_SIZE(ToInt(length), size.height);
        m_ThumbOffset = HUD_POSITION(ToInt(offset), 0);
    }
}

int32_t CHUDScrollBar::HitTest(const HUD_POSITION& point) const
{
    // Worked in the vertical frame: along = y, across = x.
    const HUD_POSITION p = m_bVertical ? point : HUD_POSITION(point.y, point.x);
    auto flip = [this](const HUD_SIZE& s) { return m_bVertical ? s : HUD_SIZE(s.height, s.width); };
    const HUD_SIZE a1 = flip(m_FirstArrowSize), a2 = flip(m_SecondArrowSize), window = flip(m_Rect.GetSize());
    const HUD_SIZE thumb = flip(m_ThumbSize);
    const int32_t t = Along(m_ThumbOffset);
    const int32_t length = thumb.height;
    // With arrows of 16, a bar of 200, offset 30 and length 20, the thumb covers 46 to 65, the
    // track before it 16 to 45 and the track after it 66 to 183.
    if (Inside(p, 0, a1.height + t, thumb.width, length))
        return kThumb;
    if (Inside(p, 0, 0, a1.width, a1.height))
        return kFirstArrow;
    if (Inside(p, 0, window.height - a2.height, a2.width, a2.height))
        return kSecondArrow;
    if (Inside(p, 0, a1.height, a1.width, t))
        return kTrackBefore;
    if (Inside(p, 0, a1.height + t + length, a2.width, window.height - a2.height - (a1.height + t) - length))
        return kTrackAfter;
    return kNone;
}

void CHUDScrollBar::MoveTo(int32_t position)
{
    const int32_t old = m_Position;
    m_Position = SnapPos(position, m_Minimum, ToInt(int64_t(m_Maximum) - m_Page));
    UpdateThumb();
    // Position and thumb are already updated when the event is raised. A negative position travels
    // as its uint32 pattern: -5 becomes 4294967291.
    if (m_Position != old)
        RaiseNotifyEvent(this, 122, 122, uint32_t(m_Position), true);
}

void CHUDScrollBar::SetThumbOffset(int32_t offset)
{
    const int64_t end = int64_t(Along(GetSize())) - Along(m_SecondArrowSize);
    const int64_t start = Along(m_FirstArrowSize);
    const int64_t span = int64_t(m_Maximum) - m_Page - m_Minimum;
    if (end == start) {
        MoveTo(m_Minimum);
        return;
    }
    int64_t free = end - start - Along(m_ThumbSize);
    if (free < 1)
        free = span;
    // No free track and no span: the position has only one value.
    if (free < 1) {
        MoveTo(m_Minimum);
        return;
    }
    // The inverse of UpdateThumb: offset 90 with 180 free and span 90 gives 45. Offsets beyond the
    // track are brought into range by SnapPos.
    MoveTo(ToInt(int64_t(m_Minimum) + span * offset / free));
}

void CHUDScrollBar::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    m_HitPart = HitTest(message->m_Pos);
    // Held in 64 bits so that a step or page past the int32 limits is clamped by ToInt instead of
    // overflowing.
    const int64_t position = m_Position;
    switch (m_HitPart) {
    case kFirstArrow:
        MoveTo(ToInt(position - m_Step));
        break;
    case kSecondArrow:
        MoveTo(ToInt(position + m_Step));
        break;
    case kTrackBefore:
        MoveTo(ToInt(position - m_Page));
        break;
    case kTrackAfter:
        MoveTo(ToInt(position + m_Page));
        break;
    case kThumb:
        GetWindowManager()->SetCapture(this);
        m_DragThumb = HUD_RECT(m_ThumbOffset, m_ThumbSize);
        m_DragStart = message->m_Pos;
        m_bDragging = true;
        break;
    default:
        break;
    }
}

void CHUDScrollBar::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    m_HitPart = HitTest(message->m_Pos);
    if (!m_bDragging)
        return;
    // Measured from the press, not the previous move, so snapping and rounding do not add up: a
    // thumb pressed at offset 30 and moved 15 pixels asks for 45.
    const int64_t moved = int64_t(Along(message->m_Pos)) - Along(m_DragStart);
    SetThumbOffset(ToInt(int64_t(Along(m_DragThumb.GetPos())) + moved));
}

void CHUDScrollBar::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonUp(message);
    // A press on an arrow or the track took no capture, and another window's capture must stay.
    if (GetWindowManager()->GetCapture() == this)
        GetWindowManager()->ReleaseCapture();
    m_bDragging = false;
}

bool CHUDScrollBar::DrawsNothingWhileHidden() const
{
    // Holds for this exact class, whose Render returns at once when invisible; a derived class may
    // draw then and has to answer for itself.
    return typeid(*this) == typeid(CHUDScrollBar);
}

int CHUDScrollBar::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    int32_t first = kStateNormal, second = kStateNormal, thumb = kStateNormal;
    if (message->m_State == kStateDisable || !m_bEnabled) {
        first = second = thumb = kStateDisable;
    } else if (IsLButtonPressed() || IsMouseOver()) {
        const int32_t active = IsLButtonPressed() ? kStateMouseDown : kStateHover;
        first = m_HitPart == kFirstArrow ? active : kStateNormal;
        second = m_HitPart == kSecondArrow ? active : kStateNormal;
        thumb = m_HitPart == kThumb ? active : kStateNormal;
    }
    m_FirstArrow.SetState(first);
    m_SecondArrow.SetState(second);
    m_Grip.SetState(thumb);
    m_ThumbBody.SetState(thumb);

    const HUD_RECT rect(GetScreenPos(), GetSize());
    HUD_RECT clip = rect;
    CHUDDrawBatcher::IntersectClip(clip, message->m_Clip);
    if (m_bVertical) {
        m_FirstArrow.SetSize(m_SecondArrowSize);
        m_SecondArrow.SetSize(m_SecondArrowSize);
        m_FirstArrow.Draw(rect.GetPos(), clip);
        m_SecondArrow.Draw(HUD_POSITION(rect.x, rect.y + rect.height - m_FirstArrowSize.height), clip);
    } else {
        m_FirstArrow.SetSize(m_FirstArrowSize);
        m_SecondArrow.SetSize(m_SecondArrowSize);
        m_FirstArrow.Draw(rect.GetPos(), clip);
        m_SecondArrow.Draw(HUD_POSITION(rect.x + rect.width - m_FirstArrowSize.width, rect.y), clip);
    }
    HUD_POSITION at(rect.x + m_ThumbOffset.x, rect.y + m_ThumbOffset.y);
    if (m_bVertical)
        at.y += m_FirstArrowSize.height;
    else
        at.x += m_FirstArrowSize.width;
    m_ThumbBody.SetSize(m_ThumbSize);
    m_ThumbBody.Draw(at, clip);
    m_Grip.SetSize(m_GripSize);
    // Drawn after the body so that it lies on top, and centred: a grip of 12 in a thumb of 40
    // starts 14 in.
    m_Grip.Draw(HUD_POSITION(at.x + (m_ThumbSize.width - m_GripSize.width) / 2,
                             at.y + (m_ThumbSize.height - m_GripSize.height) / 2),
                clip);
    return 0;
}
