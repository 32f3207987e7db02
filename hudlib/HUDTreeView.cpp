/*
 * Puts a tree of content windows inside a split frame with scroll bars. Row operations go to the
 * inner window, which holds the items; inserts, single deletions, expansions and selections that
 * succeed are followed by Relayout, which hands the new content size to the scroll layout. Clicks
 * travel the other way: the inner window's event 4 leads to a relayout, and its event 117 is
 * raised again under this control's id. Scrolling is a negative client offset on the inner window,
 * taken from the bar's position.
 */
#include "HUDTreeView.h"

#include "HUDScrollBar.h"
#include "HUDTree.h"
#include "HUDTreeViewItem.h"
#include "HUDTreeViewWindow.h"

namespace {
constexpr int32_t kInnerId = 5000;
constexpr int32_t kBarThickness = 20;
} // namespace

CHUDTreeView::CHUDTreeView(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeTreeView, parent, id, rect)
{
    m_pWindow = new CHUDTreeViewWindow(this, kInnerId, HUD_RECT(0, 0, rect.width, rect.height));
    // A click that opens or closes a row raises event 4 after the sizes were measured again, so
    // this relayout already sees the new content size.
    m_pWindow->AddEventHandler(this, 4, [this](CHUDMessage*) { Relayout(); });
    m_pWindow->AddEventHandler(this, 117, [this](CHUDMessage* message) {
        const auto* inner = static_cast<CHUDNotifyMessage*>(message);
        void* item = inner->GetObject<void>(0);
        void* previous = inner->GetObject<void>(1);
        const uint32_t flag = inner->GetWord(2);
        // The values are read out and captured by copy, so the builder does not depend on the
        // inner message. The new message carries this control's id in place of the inner window's
        // 5000.
        RaiseEvent(117, [this, item, previous, flag] {
            CHUDNotifyMessage selection(117, nullptr, m_ID);
            selection.SetObject(0, item);
            selection.SetObject(1, previous);
            selection.SetWord(2, flag);
            return selection;
        });
    });
    Relayout();
}

CHUDTreeView::~CHUDTreeView() = default;

CHUDScrollBar* CHUDTreeView::CreateBar(bool vertical)
{
    const HUD_RECT client = m_Frame.GetPieceRect(1, 1);
    CHUDScrollBar* bar = vertical ? new CHUDScrollBar(this, 5001, HUD_RECT(0, 0, kBarThickness, client.height), true)
                                  : new CHUDScrollBar(this, 5002, HUD_RECT(0, 0, client.width, kBarThickness), false);
    bar->AddEventHandler(this, 122, [this, vertical](CHUDMessage* message) {
        ScrollInner(vertical, static_cast<CHUDNotifyMessage*>(message)->GetInt(0));
    });
    return bar;
}

void CHUDTreeView::ScrollInner(bool vertical, int32_t position)
{
    // Moves one axis and keeps the other: with offset (-10, 0), a vertical position of 60 gives
    // (-10, -60).
    const HUD_POSITION offset = m_pWindow->GetClientOffset();
    m_pWindow->SetClientOffset(vertical ? HUD_POSITION(offset.x, -position) : HUD_POSITION(-position, offset.y));
}

void CHUDTreeView::Relayout()
{
    // Style and size must reach the frame before the layout runs, because CreateBar takes a new
    // bar's length from the frame's centre piece.
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    m_pWindow->SetBGStyle(m_pBGStyle);
    LayOutScrolledContent(m_Frame, m_pWindow, m_pHorizontal, m_pVertical,
                          [this](bool vertical) { return CreateBar(vertical); }, m_pWindow->GetContentSize());
}

void CHUDTreeView::SetSize(const HUD_SIZE& size)
{
    CHUDContainer::SetSize(size);
    Relayout();
}

void CHUDTreeView::SetSplitStyle(const HUDSplitStyle* style)
{
    CHUDContainer::SetSplitStyle(style);
    Relayout();
}

void CHUDTreeView::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseWheel(message);
    if (!m_pVertical || !m_pVertical->IsVisible())
        return;
    // A positive delta lowers the position and so moves towards the top. The position is then read
    // back, so the inner window follows the value the bar holds and not the one asked for.
    m_pVertical->SetScrollPos(m_pVertical->GetScrollPos() - message->m_WheelDelta);
    ScrollInner(true, m_pVertical->GetScrollPos());
}

int CHUDTreeView::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    // Drawn before the children, so that the inner window and the bars lie over the frame.
    m_Frame.Draw(GetScreenPos(), message->m_Clip);
    return CHUDContainer::Render(message);
}

CHUDTreeViewItem* CHUDTreeView::GetItem(int32_t index)
{
    return m_pWindow->GetRoot()->GetChild(index);
}

int32_t CHUDTreeView::GetItemCount()
{
    return m_pWindow->GetRoot()->GetChildCount();
}

CHUDTreeViewItem* CHUDTreeView::GetChildItem(CHUDItem* item, int32_t index)
{
    CHUDTreeViewItem* row = AsTreeViewItem(item);
    return row ? row->GetChild(index) : nullptr;
}

int32_t CHUDTreeView::GetChildCount(CHUDItem* item)
{
    // Checked like every other item operation: another kind has no children
    // list to count.
    CHUDTreeViewItem* row = AsTreeViewItem(item);
    return row ? row->GetChildCount() : 0;
}

int CHUDTreeView::IsExpanded(CHUDItem* item)
{
    CHUDTreeViewItem* row = AsTreeViewItem(item);
    return row && row->HasState(kHUDItemExpanded) ? 1 : 0;
}

CHUDTreeViewItem* CHUDTreeView::InsertItem(CHUDWindow* content, int32_t index)
{
    CHUDTreeViewItem* row = m_pWindow->InsertItem(content, index);
    if (row)
        Relayout();
    return row;
}

CHUDTreeViewItem* CHUDTreeView::InsertChildItem(CHUDItem* parent, CHUDWindow* content, int32_t index)
{
    CHUDTreeViewItem* row = m_pWindow->InsertChildItem(parent, content, index);
    if (row)
        Relayout();
    return row;
}

int CHUDTreeView::DeleteItem(CHUDItem* item)
{
    const int done = m_pWindow->DeleteItem(item);
    if (done)
        Relayout();
    return done;
}

int CHUDTreeView::DeleteChildItem(CHUDItem* parent, CHUDItem* item)
{
    const int done = m_pWindow->DeleteChildItem(parent, item);
    if (done)
        Relayout();
    return done;
}

int CHUDTreeView::DeleteChildAt(CHUDItem* parent, int32_t index)
{
    const int done = m_pWindow->DeleteChildAt(parent, index);
    if (done)
        Relayout();
    return done;
}

void CHUDTreeView::DeleteAllItems()
{
    m_pWindow->DeleteAll();
}

int CHUDTreeView::ExpandItem(CHUDItem* item)
{
    // The inner call raises no event 4, so the relayout has to be done here. A result of 0 means
    // null or an item of another kind.
    const int done = m_pWindow->ExpandItem(item);
    if (done)
        Relayout();
    return done;
}

int CHUDTreeView::CollapseItem(CHUDItem* item)
{
    const int done = m_pWindow->CollapseItem(item);
    if (done)
        Relayout();
    return done;
}

void CHUDTreeView::ExpandAll()
{
    m_pWindow->ExpandAll();
    Relayout();
}

void CHUDTreeView::CollapseAll()
{
    m_pWindow->CollapseAll();
    Relayout();
}

int CHUDTreeView::SelectItem(CHUDItem* item)
{
    if (!m_pWindow->SelectItem(item))
        return 0;
    // Selecting may have opened ancestors, so the bar needs the new content size before it is
    // moved. A null item clears the selection and returns 1 without scrolling, since GetItemPos
    // gives 0 for it.
    Relayout();
    HUD_POSITION at;
    if (m_pVertical && m_pVertical->IsVisible() && m_pWindow->GetItemPos(at, item)) {
        // The row's y is counted from the top of the content, without the scroll offset, so it
        // serves directly as a scroll position.
        m_pVertical->SetScrollPos(at.y);
        ScrollInner(true, m_pVertical->GetScrollPos());
    }
    return 1;
}

CHUDTreeViewItem* CHUDTreeView::GetSelectedItem()
{
    return m_pWindow->GetSelectedItem();
}

CHUDWindow* CHUDTreeView::GetItemWindow(CHUDItem* item)
{
    CHUDTreeViewItem* row = AsTreeViewItem(item);
    return row ? row->GetContentWindow() : nullptr;
}
