/*
 * A drag runs from OnLButtonDown, which records the press point and takes the capture, through
 * OnMouseMove, which raises the offsets, to OnLButtonUp, which chooses between click and plain
 * release before giving the capture back. m_bStillPress alone decides that choice; the first move
 * clears it until the next press.
 */
#include "HUDResizeButton.h"

#include <typeinfo>

#include "HUDWindowManager.h"

namespace {
// Screen coordinates keep the offsets steady when the receiver moves the grip during the drag,
// which shifts m_Pos under a still pointer.
HUD_POSITION ScreenPoint(const CHUDMouseMessage* message)
{
    return HUD_POSITION(message->m_Origin.x + message->m_Pos.x, message->m_Origin.y + message->m_Pos.y);
}
} // namespace

CHUDResizeButton::CHUDResizeButton(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDButton(kHUDTypeResizeButton, parent, id, rect)
{
}

CHUDResizeButton::~CHUDResizeButton() = default;

void CHUDResizeButton::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDButton::OnLButtonDown(message);
    m_bDragging = true;
    m_bStillPress = true;
    m_PressPoint = ScreenPoint(message);
    GetWindowManager()->SetCapture(this);
}

void CHUDResizeButton::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    if (!m_bDragging)
        return;
    m_bStillPress = false;
    const HUD_POSITION now = ScreenPoint(message);
    // A press at 300 followed by a move to 280 gives -20, sent as its unsigned bit pattern.
    const int32_t dx = int32_t(int64_t(now.x) - m_PressPoint.x);
    const int32_t dy = int32_t(int64_t(now.y) - m_PressPoint.y);
    RaiseEvent(6, [this, dx, dy] {
        CHUDNotifyMessage event(6, nullptr, m_ID);
        event.SetWord(0, uint32_t(dx));
        event.SetWord(1, uint32_t(dy));
        return event;
    });
}

void CHUDResizeButton::OnLButtonUp(CHUDMouseMessage* message)
{
    if (m_bStillPress)
        CHUDButton::OnLButtonUp(message);
    else
        CHUDWindow::OnLButtonUp(message);
    m_bStillPress = false;
    GetWindowManager()->ReleaseCapture();
    m_bDragging = false;
}

bool CHUDResizeButton::DrawsNothingWhileHidden() const
{
    return typeid(*this) == typeid(CHUDResizeButton);
}
