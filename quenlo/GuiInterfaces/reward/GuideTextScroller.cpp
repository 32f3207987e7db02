/*
 * Ties a scroll bar to a rich label through one number: the bar's position, negated, is the
 * label's vertical offset. Bar moves and wheel turns both end in ScrollTo. Fit, Hide and OnWheel
 * do nothing until Create has made the bar, and Fit must run again whenever the label's text
 * changes.
 */
#include "GuideTextScroller.h"

#include "HUDContainer.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"

namespace {
constexpr int32_t kScrollerEventMove = 122;
}

bool CGuideTextScroller::Create(CHUDContainer* parent, CHUDRichLabel* label, int32_t width, int32_t step)
{
    if (!parent || !label)
        return false;
    m_pLabel = label;
    m_Step = step;
    const HUD_RECT& rect = label->GetRect();
    m_pBar = new CHUDScrollBar(parent, -1, HUD_RECT(rect.x + rect.width, rect.y, width, rect.height), true);
    // The constructor made it a child; one the parent refused is not ours.
    if (!parent->HasChild(m_pBar)) {
        m_pBar = nullptr;
        return false;
    }
    m_pBar->Show(false);
    // The handler captures this scroller, which must therefore stay at its address while the bar
    // can still send moves.
    m_pBar->AddEventHandler(parent, kScrollerEventMove, [this](CHUDMessage* message) {
        ScrollTo(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(0)));
    });
    return true;
}

void CGuideTextScroller::ScrollTo(int32_t position)
{
    if (m_pLabel)
        m_pLabel->SetClientOffset(HUD_POSITION(0, -position));
}

void CGuideTextScroller::Fit()
{
    if (!m_pLabel || !m_pBar)
        return;
    const int32_t content = m_pLabel->GetContentSize()->height;
    const int32_t height = m_pLabel->GetRect().height;
    // Returns to the top before the size test, so that text which now fits is not left scrolled
    // out of view.
    m_pBar->SetScrollPos(0);
    ScrollTo(0);
    if (height >= content) {
        m_pBar->Show(false);
        return;
    }
    m_pBar->SetScrollRange(0, content, height, m_Step);
    m_pBar->SetScrollPos(0);
    m_pBar->Show(true);
}

bool CGuideTextScroller::OnWheel(CHUDMouseMessage* message)
{
    if (!message || !m_pLabel || !m_pBar || !m_pBar->IsVisible())
        return false;
    const HUD_POSITION point(message->m_Origin.x + message->m_Pos.x, message->m_Origin.y + message->m_Pos.y);
    if (!m_pLabel->GetScreenRect().Contains(point))
        return false;
    m_pBar->SetScrollPos(m_pBar->GetScrollPos() - message->m_WheelDelta);
    // The position is read back from the bar, so the label follows what the bar accepted.
    ScrollTo(m_pBar->GetScrollPos());
    return true;
}

void CGuideTextScroller::Hide()
{
    if (m_pBar)
        m_pBar->Show(false);
}
