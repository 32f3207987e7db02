/*
 * Shows a value as a filled share of a bar, with an optional second bar, caption and cursor that
 * the user can drag. Share maps values to pixels, and MoveCursorTo maps a pointer position back to
 * a cursor value. In frame mode Render draws split frames; otherwise RenderImages draws two plain
 * images. An all-zero m_FillRect means that no fill area is set, and Render or SetCursorProgess
 * then replaces it with the background's middle piece.
 */
#include "HUDProgressBar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "HUDButton.h"
#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"

namespace {
// trunc((value - minimum) * length / (maximum - minimum)) in floating point,
// held inside the int range; 0 for an empty range, which has no share.
int32_t Share(int64_t value, int64_t minimum, int64_t maximum, int64_t length)
{
    if (maximum == minimum)
        return 0;
    // For example, 30 in 0 to 200 over 150 pixels is 22.5, cut to 22. In a reversed range both
    // differences are negative, so the share stays positive: 25 in 100 to 0 gives 112.
    const double share = std::trunc(double(value - minimum) * double(length) / double(maximum - minimum));
    return int32_t(std::clamp(share, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

CHUDProgressBar::CHUDProgressBar(CHUDContainer* parent, int32_t id, const HUD_RECT& rect, int32_t showCaption,
                                 int32_t showCursor)
    : CHUDWindow(kHUDTypeProgressBar, parent, id, rect), m_ShowCaption(showCaption), m_ShowCursor(showCursor)
{
    CHUDRes* res = GetHUDRes();
    // These two setters also hand the styles to the cursor image and the background, so those
    // members need no separate setup here.
    SetBGStyle(res->GetBGStyle(1001));
    SetSplitStyle(res->GetSplitStyle(1001));
    m_Fill.SetStyle(res->GetSplitStyle(1002));
    m_Background.SetSize(rect.GetSize());
    m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    // The allocation can yield null, so each later use of the caption checks for it.
    if (m_pCaption) {
        m_pCaption->SetFont(m_pFontStyle);
        m_pCaption->SetText(kHUDNoText.c_str(), 0);
        m_pCaption->SetFormat(kHUDCaptionCentred);
    }
}

CHUDProgressBar::~CHUDProgressBar()
{
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
}

void CHUDProgressBar::SetSize(const HUD_SIZE& size)
{
    CHUDWindow::SetSize(size);
    m_Background.SetSize(size);
    // The fill is not sized here, because Render derives its size from the value on each draw.
    m_ImageBar.SetSize(size);
}

void CHUDProgressBar::SetBGStyle(const HUDBGStyle* style)
{
    CHUDWindow::SetBGStyle(style);
    // The background style serves the cursor in frame mode, while RenderImages uses the same first
    // set as the bar's backdrop.
    m_CursorImage.SetStyle(style ? &style->sets[0] : nullptr);
}

void CHUDProgressBar::SetSplitStyle(const HUDSplitStyle* style)
{
    CHUDWindow::SetSplitStyle(style);
    m_Background.SetStyle(style);
}

void CHUDProgressBar::SetProgressRange(int32_t minimum, int32_t maximum, int32_t step)
{
    // The stored value is not touched; only the next SetProgress holds it to the new range, so set
    // the range before the value.
    m_Minimum = minimum;
    m_Maximum = maximum;
    m_Step = step;
}

void CHUDProgressBar::GetProgressRange(int32_t& minimum, int32_t& maximum) const
{
    minimum = m_Minimum;
    maximum = m_Maximum;
}

int32_t CHUDProgressBar::SetProgressStep(int32_t step)
{
    return std::exchange(m_Step, step);
}

int32_t CHUDProgressBar::SetProgress(int32_t value)
{
    // Returns the value before the call, not the clamped new one.
    const int32_t old = m_Value;
    if (value < m_Minimum)
        value = m_Minimum;
    if (value > m_Maximum)
        value = m_Maximum;
    m_Value = value;
    return old;
}

int32_t CHUDProgressBar::ProgressStepIt()
{
    // The 64-bit sum cannot overflow, and SetProgress then holds it to the range, so stepping
    // stops at the end and does not wrap round.
    const int64_t next = std::clamp(int64_t(m_Value) + m_Step, int64_t(INT32_MIN), int64_t(INT32_MAX));
    return SetProgress(int32_t(next));
}

void CHUDProgressBar::SetCaption(const std::u16string& text)
{
    if (!m_pCaption)
        return;
    m_pCaption->SetText(text.c_str(), int32_t(text.size()));
    // The caption mode is read only here, so a change of mode shows after the next SetCaption.
    m_pCaption->SetFormat(m_CaptionMode == 1 ? kHUDCaptionCentred : kHUDCaptionLeft);
}

const std::u16string& CHUDProgressBar::GetCaption() const
{
    return m_pCaption ? m_pCaption->GetText() : kHUDNoText;
}

void CHUDProgressBar::SetCursorRange(int32_t minimum, int32_t maximum, int32_t step)
{
    m_CursorMinimum = minimum;
    // Keeps a range set here from being empty: 5 to 5 becomes 5 to 6. The cursor's value and
    // offset stay as they are until the next cursor call.
    m_CursorMaximum = (minimum == maximum && minimum < INT32_MAX) ? minimum + 1 : maximum;
    if (m_CursorMinimum == m_CursorMaximum) // the top of the int range: one below
        --m_CursorMinimum;
    m_CursorStep = step;
}

void CHUDProgressBar::GetCursorRange(int32_t& minimum, int32_t& maximum) const
{
    minimum = m_CursorMinimum;
    maximum = m_CursorMaximum;
}

int32_t CHUDProgressBar::SetCursorStep(int32_t step)
{
    return std::exchange(m_CursorStep, step);
}

int32_t CHUDProgressBar::SetCursorProgess(int32_t value)
{
    const int32_t old = m_CursorValue;
    // The bounds are sorted because std::clamp requires low <= high, and a cursor range may be
    // given reversed.
    const int32_t low = std::min(m_CursorMinimum, m_CursorMaximum);
    const int32_t high = std::max(m_CursorMinimum, m_CursorMaximum);
    m_CursorValue = std::clamp(value, low, high);
    // The offset needs a track width even before the first Render has settled the fill area.
    if (m_FillRect.x == 0 && m_FillRect.y == 0 && m_FillRect.width == 0 && m_FillRect.height == 0)
        m_FillRect = m_Background.GetPieceRect(1, 1);
    // Value 25 in 0 to 100 over a 200 pixel area puts the cursor at offset 50.
    m_CursorOffset = Share(m_CursorValue, m_CursorMinimum, m_CursorMaximum, m_FillRect.width);
    return old;
}

int32_t CHUDProgressBar::CursorStepIt()
{
    const int64_t next = std::clamp(int64_t(m_CursorValue) + m_CursorStep, int64_t(INT32_MIN), int64_t(INT32_MAX));
    return SetCursorProgess(int32_t(next));
}

void CHUDProgressBar::MoveCursorTo(const HUD_POSITION& point)
{
    const int32_t track = m_Background.GetPieceRect(1, 1).width;
    // point.x is taken as an offset from the track's left end, and a pointer beyond either end
    // holds the cursor at that end.
    m_CursorOffset = std::clamp(point.x, 0, std::max(track, 0));
    // A track without width leaves the cursor at its minimum.
    if (track <= 0) {
        m_CursorValue = m_CursorMinimum;
    } else {
        // Offset 50 on a 200 pixel track with range 0 to 10 gives 2.5, cut to 2. The bounds are
        // converted to double before subtracting, so a range across the whole int span does not
        // overflow.
        const double value = std::trunc(double(m_CursorOffset) / double(track) *
                                            (double(m_CursorMaximum) - double(m_CursorMinimum)) +
                                        double(m_CursorMinimum));
        m_CursorValue = int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
    }
    // Snapping moves the cursor from the pointer to the place of the whole value: in that example
    // SetCursorProgess(2) sets offset 40 if the fill area is also 200 wide, while m_SnapOffset
    // keeps 50.
    if (m_SnapToValue) {
        m_SnapOffset = m_CursorOffset;
        SetCursorProgess(m_CursorValue);
    }
    // Raised on every move of a drag, even when the value has not changed.
    RaiseNotifyEvent(this, 122, 122, uint32_t(m_CursorValue));
}

void CHUDProgressBar::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    if (!m_CursorDraggable)
        return;
    MoveCursorTo(message->m_Pos);
    m_bDragging = 1;
    // Capture lets the drag go on when the pointer leaves the bar.
    GetWindowManager()->SetCapture(this);
}

void CHUDProgressBar::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    if (m_bDragging)
        MoveCursorTo(message->m_Pos);
}

void CHUDProgressBar::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonUp(message);
    // Capture is given up only if this bar holds it, so another window's capture is left alone.
    if (GetWindowManager()->GetCapture() == this)
        GetWindowManager()->ReleaseCapture();
    HUD_EVENT_HANDLER* record = GetEventHandler(8);
    if (record && record->HasNative()) {
        CHUDMessage released(8, this, m_ID);
        // Called through a copy, so a handler that replaces its own registration does not destroy
        // the function that is running.
        auto method = record->method;
        method(&released);
    }
    m_bDragging = 0;
}

bool CHUDProgressBar::DrawsNothingWhileHidden() const
{
    // Limited to the exact class, since a derived bar may draw while hidden.
    return typeid(*this) == typeid(CHUDProgressBar);
}

int CHUDProgressBar::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    if (!m_FrameMode)
        return RenderImages(message);
    const HUD_RECT rect(GetScreenPos(), GetSize());
    const int32_t state = GetControlDrawState(this, message);
    m_Background.SetState(state);
    m_Fill.SetState(state);
    // The second bar exists only after its first use; one created later in this call gets its
    // state there.
    if (m_pExtraBar)
        m_pExtraBar->SetState(state);
    m_CursorImage.SetState(state);
    m_Background.Draw(rect.GetPos(), message->m_Clip);

    // A fill area that starts outside the window hides everything but the
    // background.
    if (m_FillRect.x < 0 || m_FillRect.x >= rect.width || m_FillRect.y < 0 || m_FillRect.y >= rect.height ||
        m_FillRect.width < 0 || m_FillRect.height < 0)
        return 0;
    if (m_FillRect.x == 0 && m_FillRect.y == 0 && m_FillRect.width == 0 && m_FillRect.height == 0) {
        // The piece is stored, so later frames treat it like an area that was set and trim it to
        // the window below.
        m_FillRect = m_Background.GetPieceRect(1, 1);
    } else {
        // An area at x 10 with width 100 in a window 90 wide is trimmed to 80. The sum is widened
        // so that large values cannot overflow.
        if (int64_t(m_FillRect.x) + m_FillRect.width > rect.width)
            m_FillRect.width = rect.width - m_FillRect.x;
        if (int64_t(m_FillRect.y) + m_FillRect.height > rect.height)
            m_FillRect.height = rect.height - m_FillRect.y;
    }
    const HUD_POSITION fillOrigin(rect.x + m_FillRect.x, rect.y + m_FillRect.y);
    // An empty range has no share to show: no fill and no second bar.
    if (m_Maximum != m_Minimum) {
        const int32_t filled = Share(m_Value, m_Minimum, m_Maximum, m_FillRect.width);
        m_Fill.SetSize(HUD_SIZE(filled, m_FillRect.height));
        m_Fill.Draw(fillOrigin, message->m_Clip);
        if (m_ExtraBarOn && m_ExtraAmount != 0 && m_pExtraBarStyle) {
            if (!m_pExtraBar) {
                m_pExtraBar = std::make_unique<CHUDSplitFrame>();
                m_pExtraBar->SetState(state);
            }
            const int32_t remaining = m_FillRect.width - filled;
            const int32_t extra = Share(m_ExtraAmount, m_Minimum, m_Maximum, m_FillRect.width);
            // The second bar starts where the fill ends and may not pass the area's end: with 200
            // pixels, range 0 to 100, value 70 and amount 50, filled is 140, so the 100 pixels
            // asked for are cut to 60. The unsigned compare makes a negative share count as huge,
            // which also picks the remaining width.
            const int32_t width = uint32_t(remaining) < uint32_t(extra) ? remaining : extra;
            m_pExtraBar->SetStyle(m_pExtraBarStyle);
            m_pExtraBar->SetSize(HUD_SIZE(width, m_FillRect.height));
            m_pExtraBar->Draw(HUD_POSITION(fillOrigin.x + filled, fillOrigin.y), message->m_Clip);
        }
    }
    HUD_RECT clip = rect;
    // The caption spans the whole window, not just the fill area, and is skipped when its
    // rectangle and the message's clip do not meet.
    if (m_ShowCaption && m_pCaption && CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
        m_pCaption->SetExtent(rect.width, rect.height);
        m_pCaption->SetColor(GetControlTextColour(this, state));
        m_pCaption->Draw(rect.GetPos(), clip);
    }
    if (m_ShowCursor) {
        const HUD_SIZE image = m_CursorImage.GetSize();
        // Centres the image on the offset: fill origin 100, offset 50 and image width 16 give x =
        // 142.
        HUD_POSITION at(fillOrigin.x + m_CursorOffset - image.width / 2, fillOrigin.y);
        if (m_CursorVCenter)
            at.y += m_FillRect.height / 2 - image.height / 2;
        m_CursorImage.m_bClip = m_ClipCursor != 0;
        m_CursorImage.Draw(at, HUD_RECT(at.x, at.y, m_FillRect.width, m_FillRect.height));
    }
    DrawTipsAtPointer();
    return 0;
}

// Answers whether Render would draw nothing whatever the progress value is. It repeats Render's
// conditions, so a change to what Render draws has to be made here too.
bool CHUDProgressBar::DrawsNothingAtAnyValue()
{
    if (!m_bVisible)
        return true;
    // Image mode, caption, cursor, second bar and tips are not examined further; if one is in use,
    // the answer is no.
    if (!m_FrameMode || m_ShowCaption || m_ShowCursor || (m_ExtraBarOn && m_ExtraAmount != 0 && m_pExtraBarStyle) ||
        m_pTips)
        return false;
    const HUD_SIZE size = GetSize();
    if (m_Background.FitsInSomeState(size))
        return false;
    // The fill as Render places it: none when its area starts outside the
    // window, else as tall as its area inside the window (all zero: the
    // background's client piece), and of any width.
    if (m_FillRect.x < 0 || m_FillRect.x >= size.width || m_FillRect.y < 0 || m_FillRect.y >= size.height ||
        m_FillRect.width < 0 || m_FillRect.height < 0)
        return true;
    int32_t fillHeight = 0;
    if (m_FillRect.x == 0 && m_FillRect.y == 0 && m_FillRect.width == 0 && m_FillRect.height == 0)
        fillHeight = m_Background.GetTallestClientPiece();
    else
        fillHeight = int32_t(std::min<int64_t>(m_FillRect.height, int64_t(size.height) - m_FillRect.y));
    // The value may change, so the fill is tested at the greatest width and only its height can
    // rule it out.
    return !m_Fill.FitsInSomeState(HUD_SIZE(INT32_MAX, fillHeight));
}

int CHUDProgressBar::RenderImages(CHUDRenderMessage* message)
{
    // Both styles are needed; with either missing not even the backdrop is drawn.
    if (!m_pBGStyle || !m_pImageBarStyle)
        return 0;
    const HUD_RECT rect(GetScreenPos(), GetSize());
    // One image object draws both backdrop and bar, so style and size are set afresh before each
    // draw.
    m_ImageBar.SetStyle(&m_pBGStyle->sets[0]);
    m_ImageBar.SetSize(rect.GetSize());
    m_ImageBar.Draw(rect.GetPos(), message->m_Clip);
    if (m_Maximum == m_Minimum)
        return 0;
    m_ImageBar.SetStyle(&m_pImageBarStyle->sets[0]);
    m_ImageBar.SetSize(
        HUD_SIZE(Share(m_Value, m_Minimum, m_Maximum, m_ImageBarSize.width), m_ImageBarSize.height));
    // Centred by the full bar size, not the current share, so the left edge stays put as the bar
    // grows: a 180 wide bar in a 200 wide window starts at 10 for every value.
    m_ImageBar.Draw(HUD_POSITION(rect.x + (rect.width - m_ImageBarSize.width) / 2,
                                 rect.y + (rect.height - m_ImageBarSize.height) / 2),
                    message->m_Clip);
    return 0;
}
