/*
 * Keeps a rich label's offset and a scroll bar's position in step. Moves of the bar arrive as
 * events and wheel turns go through the bar first; both end in ScrollTo. Fit has to follow each
 * change of content.
 */
#include "QuitLabelScroller.h"

#include "HUDDialog.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"

namespace {
constexpr int32_t kQuitScrollerEventMove = 122;
}

bool CQuitLabelScroller::Create(CHUDDialog* dialog, CHUDRichLabel* label)
{
    if (!dialog || !label)
        return false;
    m_pLabel = label;
    const HUD_RECT rect = label->GetRect();
    m_pBar = new CHUDScrollBar(dialog, -1, HUD_RECT(rect.x + rect.width, rect.y, kBarWidth, rect.height), true);
    m_pBar->Show(false);
    // The handler keeps this pointer, so the scroller must live as long as the bar can send
    // events.
    m_pBar->AddEventHandler(dialog, kQuitScrollerEventMove, [this](CHUDMessage* message) {
        ScrollTo(static_cast<CHUDNotifyMessage*>(message)->GetInt(0));
    });
    return true;
}

void CQuitLabelScroller::ScrollTo(int32_t position)
{
    // Scrolling down moves the content up: position 30 gives the vertical offset -30.
    m_pLabel->SetClientOffset(HUD_POSITION(m_pLabel->GetClientOffset().x, -position));
}

void CQuitLabelScroller::Fit()
{
    if (!m_pLabel || !m_pBar)
        return;
    const int32_t content = m_pLabel->GetContentSize()->height;
    const int32_t page = m_pLabel->GetRect().height;
    m_pBar->SetScrollRange(0, content, page, kStep);
    m_pBar->Show(content > page);
    m_pBar->SetScrollPos(0);
    m_pLabel->SetClientOffset(HUD_POSITION(0, 0));
}

bool CQuitLabelScroller::OnWheel(const CHUDMouseMessage* message)
{
    if (!message || !m_pBar || !m_pBar->IsVisible() || !m_pLabel->GetRect().Contains(message->m_Pos))
        return false;
    m_pBar->SetScrollPos(m_pBar->GetScrollPos() - message->m_WheelDelta);
    // The content follows the position the bar reports after the change, not the one asked for.
    ScrollTo(m_pBar->GetScrollPos());
    return true;
}
