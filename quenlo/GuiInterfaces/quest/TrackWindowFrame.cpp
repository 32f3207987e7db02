/*
 * Moves, folds and resizes a window on behalf of its owner, which has to pass the controls to Bind
 * first. The grips' handlers keep the position and size at the press, and each drag event computes
 * the new geometry from those, not from the previous step. Unfolding and resizing end in Relayout,
 * which fits the lines and then puts the grips at the edges. LoadExtra and SaveExtra carry the
 * fold state and the unfolded height through the window's position store.
 */
#include "TrackWindowFrame.h"

#include <algorithm>
#include <utility>

#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDClient.h"
#include "HUDDialog.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDTreeView.h"
#include "HUDTreeViewWindow.h"

namespace {

constexpr int32_t kTrackEventDrag = 6;
constexpr int32_t kTrackEventPress = 7;
constexpr int32_t kTrackEventRelease = 8;
constexpr int32_t kTrackEventChanged = 109;

} // namespace

CTrackWindowFrame::CTrackWindowFrame(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight)
    : m_MinSize(minWidth, minHeight), m_MaxSize(maxWidth, maxHeight)
{
}

void CTrackWindowFrame::Bind(CHUDDialog* window, CHUDButton* moveGrip, CHUDCheckBox* showBox, CHUDButton* sizeGrip,
                             CHUDTreeView* tree, std::function<void()> layoutTree)
{
    m_pWindow = window;
    m_pMoveGrip = moveGrip;
    m_pShowBox = showBox;
    m_pSizeGrip = sizeGrip;
    m_pTree = tree;
    m_LayoutTree = std::move(layoutTree);
    // The layout's size serves as the unfolded size until the list is folded or a folded state is
    // loaded.
    m_InitialSize = window->GetSize();
    m_ExpandedSize = m_InitialSize;
    m_pLayoutSplit = window->GetSplitStyle();
    m_pIdleSplit = GetHUDRes()->GetSplitStyle(kIdleSplitStyle);
    if (CHUDTreeViewWindow* items = tree->GetTreeWindow()) {
        items->SetSelectable(false);
        items->SetHoverTracking(false);
    }
    // Drag offsets count from the press, so the origin stays fixed during the drag: origin (100,
    // 50) and offset (5, -3) give (105, 47).
    for (int32_t event : {kTrackEventPress, kTrackEventRelease})
        moveGrip->AddEventHandler(window, event, [this](CHUDMessage*) { m_DragOrigin = m_pWindow->GetPos(); });
    moveGrip->AddEventHandler(window, kTrackEventDrag, [this](CHUDMessage* message) {
        const auto* drag = static_cast<CHUDNotifyMessage*>(message);
        const HUD_POSITION target(m_DragOrigin.x + drag->GetInt(0), m_DragOrigin.y + drag->GetInt(1));
        const HUD_POSITION now = m_pWindow->GetPos();
        if (target.x != now.x || target.y != now.y)
            m_pWindow->SetPos(target);
    });
    showBox->AddEventHandler(window, kTrackEventChanged, [this](CHUDMessage*) { ToggleList(); });
    for (int32_t event : {kTrackEventPress, kTrackEventRelease})
        sizeGrip->AddEventHandler(window, event, [this](CHUDMessage*) {
            m_DragOrigin = m_pWindow->GetPos();
            m_ResizeOrigin = m_pWindow->GetSize();
        });
    sizeGrip->AddEventHandler(window, kTrackEventDrag, [this](CHUDMessage* message) {
        const auto* drag = static_cast<CHUDNotifyMessage*>(message);
        Resize(drag->GetInt(0), drag->GetInt(1));
    });
}

void CTrackWindowFrame::ToggleList()
{
    if (!m_pWindow)
        return;
    const HUD_SIZE now = m_pWindow->GetSize();
    if (m_pShowBox->GetCheck()) {
        m_pWindow->SetSize(HUD_SIZE(now.width, m_ExpandedSize.height));
        m_pTree->Show(true);
        Relayout();
        return;
    }
    // Kept before the window shrinks, because unfolding takes its height from here; the width
    // comes from the window as it is then.
    m_ExpandedSize = now;
    m_pWindow->SetSize(HUD_SIZE(now.width, m_pMoveGrip->GetSize().height));
    m_pTree->Show(false);
}

// The grip is on the left, so a negative dx widens the window. From x 500 and width 200, dx -30
// gives width 230 and x 470; dx 50 with a minimum of 180 gives width 180 and x 520. The right edge
// is at 700 both times.
void CTrackWindowFrame::Resize(int32_t dx, int32_t dy)
{
    if (!m_pWindow)
        return;
    // Raised to the minimum first, then lowered to the maximum.
    int32_t width = std::max(m_ResizeOrigin.width - dx, m_MinSize.width);
    int32_t height = std::max(m_ResizeOrigin.height + dy, m_MinSize.height);
    if (m_MaxSize.width != kUnbounded)
        width = std::min(width, m_MaxSize.width);
    if (m_MaxSize.height != kUnbounded)
        height = std::min(height, m_MaxSize.height);
    m_pWindow->SetSize(HUD_SIZE(width, height));
    // The right edge stays where it was.
    m_pWindow->SetPos(HUD_POSITION(m_DragOrigin.x + m_ResizeOrigin.width - width, m_DragOrigin.y));
    Relayout();
}

void CTrackWindowFrame::Relayout()
{
    if (!m_pWindow)
        return;
    if (m_LayoutTree)
        m_LayoutTree();
    PlaceGrips();
    const HUD_SIZE window = m_pWindow->GetSize();
    m_pSizeGrip->SetPos(HUD_POSITION(0, window.height - m_pSizeGrip->GetSize().height));
}

void CTrackWindowFrame::PlaceGrips()
{
    const HUD_SIZE window = m_pWindow->GetSize();
    const HUD_SIZE box = m_pShowBox->GetSize();
    m_pMoveGrip->SetPos(HUD_POSITION(0, 0));
    // In a window 300 wide with a box 20 wide, the grip takes 280 and the box starts at 280.
    m_pMoveGrip->SetSize(HUD_SIZE(window.width - box.width, m_pMoveGrip->GetSize().height));
    m_pShowBox->SetPos(HUD_POSITION(window.width - box.width, m_pShowBox->GetPos().y));
}

void CTrackWindowFrame::OnPointerEnter(bool filled)
{
    if (m_pWindow && filled)
        m_pWindow->SetSplitStyle(m_pLayoutSplit);
}

void CTrackWindowFrame::OnPointerLeave()
{
    if (m_pWindow)
        m_pWindow->SetSplitStyle(m_pIdleSplit);
}

void CTrackWindowFrame::LoadExtra()
{
    if (!m_pWindow)
        return;
    int32_t shown = 1;
    int32_t height = m_InitialSize.height;
    // Popped in the order SaveExtra pushes them; a value the store cannot give falls back to its
    // default.
    if (IHUDPositionStore* store = m_pWindow->GetPositionStore()) {
        if (!store->PopState(shown))
            shown = 1;
        if (!store->PopState(height))
            height = m_InitialSize.height;
    }
    m_pShowBox->SetCheck(shown > 0 ? 1 : 0);
    if (shown > 0) {
        m_pTree->Show(true);
        Relayout();
        return;
    }
    // Only remembered here for the next unfold; a shown list leaves the height unused.
    m_ExpandedSize = HUD_SIZE(m_pWindow->GetSize().width, height);
    m_pTree->Show(false);
    PlaceGrips();
}

void CTrackWindowFrame::SaveExtra()
{
    IHUDPositionStore* store = m_pWindow ? m_pWindow->GetPositionStore() : nullptr;
    if (!store)
        return;
    store->PushState(m_pShowBox->GetCheck() ? 1 : 0);
    store->PushState(m_ExpandedSize.height);
}
