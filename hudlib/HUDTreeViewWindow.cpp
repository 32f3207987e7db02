/*
 * Manages the rows of a tree view whose contents are real child windows. Each content window
 * belongs to this container, while the item tree under the root decides where it sits and whether
 * it shows. Operations change the items first, which refreshes their sizes, and then call
 * PlaceWindows to carry the result over to the windows. The hover and selection pointers refer
 * into the item tree without owning anything, so they are cleared before items are deleted.
 */
#include "HUDTreeViewWindow.h"

#include "HUDDrawBatcher.h"
#include "HUDTreeViewItem.h"

CHUDTreeViewItem* AsTreeViewItem(CHUDItem* item)
{
    // Reads the kind from the item, so the pointer must be null or point to a live item.
    return item && item->GetKind() == kHUDItemTreeView ? static_cast<CHUDTreeViewItem*>(item) : nullptr;
}

CHUDTreeViewWindow::CHUDTreeViewWindow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeTreeViewWindow, parent, id, rect), m_pRoot(new CHUDTreeViewItem(this, nullptr, nullptr))
{
    // The root has no content and no expander to click, so it has to be open from the start for
    // the top-level rows to show.
    m_pRoot->SetState(kHUDItemExpanded, true);
}

CHUDTreeViewWindow::~CHUDTreeViewWindow()
{
    m_pHovered = m_pSelected = nullptr;
    // The content windows go with the container.
    delete m_pRoot;
}

CHUDTreeViewItem* CHUDTreeViewWindow::InsertItem(CHUDWindow* content, int32_t index)
{
    return InsertChildItem(m_pRoot, content, index);
}

CHUDTreeViewItem* CHUDTreeViewWindow::InsertChildItem(CHUDItem* parent, CHUDWindow* content, int32_t index)
{
    CHUDTreeViewItem* under = AsTreeViewItem(parent);
    if (!under)
        return nullptr;
    auto* item = new CHUDTreeViewItem(this, under, content);
    if (!under->InsertChild(item, index)) {
        // A refused index frees just the new item; the content window is left as it was.
        delete item;
        return nullptr;
    }
    PlaceWindows();
    return item;
}

// Leaves the items with pointers to deleted windows, so the caller must delete the items before
// anything measures or places them. Content that is not a child of this container is left alone.
void CHUDTreeViewWindow::DeleteContentWindows(CHUDTreeViewItem* item)
{
    for (CHUDTreeViewItem* child : item->GetChildren())
        DeleteContentWindows(child);
    if (CHUDWindow* content = item->GetContentWindow())
        if (HasChild(content))
            DeleteChild(content);
}

int CHUDTreeViewWindow::RemoveItem(CHUDTreeViewItem* parent, CHUDItem* found)
{
    // The item is looked up among the parent's children by address, so an
    // unknown pointer is never followed.
    if (!parent || !found || !parent->HasChild(found))
        return 0;
    auto* item = static_cast<CHUDTreeViewItem*>(found);
    // Contains climbs from the selected and hovered items through their parents, so both checks
    // must come before anything is deleted.
    if (item->Contains(m_pSelected))
        m_pSelected = nullptr;
    if (item->Contains(m_pHovered))
        m_pHovered = nullptr;
    // Detached first, so that the parent and its ancestors are measured without the row and no
    // later walk reaches it.
    parent->DetachChild(item);
    DeleteContentWindows(item);
    delete item;
    PlaceWindows();
    return 1;
}

int CHUDTreeViewWindow::DeleteItem(CHUDItem* item)
{
    return RemoveItem(m_pRoot, item);
}

int CHUDTreeViewWindow::DeleteChildItem(CHUDItem* parent, CHUDItem* item)
{
    return RemoveItem(AsTreeViewItem(parent), item);
}

int CHUDTreeViewWindow::DeleteChildAt(CHUDItem* parent, int32_t index)
{
    CHUDTreeViewItem* under = AsTreeViewItem(parent);
    return under ? RemoveItem(under, under->GetChild(index)) : 0;
}

void CHUDTreeViewWindow::DeleteAll()
{
    m_pHovered = m_pSelected = nullptr;
    // Taking the last row each time means that no remaining row has to shift in the list.
    while (m_pRoot->GetChildCount() > 0)
        RemoveItem(m_pRoot, m_pRoot->GetChild(m_pRoot->GetChildCount() - 1));
}

int CHUDTreeViewWindow::ExpandItem(CHUDItem* item)
{
    CHUDTreeViewItem* row = AsTreeViewItem(item);
    if (!row)
        return 0;
    row->SetState(kHUDItemExpanded, true);
    PlaceWindows();
    return 1;
}

int CHUDTreeViewWindow::CollapseItem(CHUDItem* item)
{
    CHUDTreeViewItem* row = AsTreeViewItem(item);
    if (!row)
        return 0;
    row->SetState(kHUDItemExpanded, false);
    PlaceWindows();
    return 1;
}

void CHUDTreeViewWindow::SetExpandedBelow(CHUDTreeViewItem* item, bool on)
{
    for (CHUDTreeViewItem* child : item->GetChildren()) {
        // Calls the base version on purpose: the override would measure up to the root for each
        // item. The caller must run Measure once afterwards.
        child->CHUDItem::SetState(kHUDItemExpanded, on);
        SetExpandedBelow(child, on);
    }
}

void CHUDTreeViewWindow::DropHoverAndSelection()
{
    if (m_pSelected)
        m_pSelected->SetState(kHUDItemSelected, false);
    if (m_pHovered)
        m_pHovered->SetState(kHUDItemHover, false);
    m_pSelected = m_pHovered = nullptr;
}

void CHUDTreeViewWindow::ExpandAll()
{
    SetExpandedBelow(m_pRoot, true);
    m_pRoot->Measure();
    DropHoverAndSelection();
    PlaceWindows();
}

void CHUDTreeViewWindow::CollapseAll()
{
    // The root keeps its expanded bit, so the top-level rows stay visible.
    SetExpandedBelow(m_pRoot, false);
    m_pRoot->Measure();
    DropHoverAndSelection();
    PlaceWindows();
}

int CHUDTreeViewWindow::SelectItem(CHUDItem* item)
{
    // Null is accepted and clears the selection; an item of another kind is refused.
    if (item && !AsTreeViewItem(item))
        return 0;
    auto* row = static_cast<CHUDTreeViewItem*>(item);
    if (row == m_pSelected)
        return 1;
    if (row)
        for (CHUDTreeViewItem* up = row->GetParentItem(); up; up = up->GetParentItem())
            up->SetState(kHUDItemExpanded, true);
    if (m_pSelected)
        m_pSelected->SetState(kHUDItemSelected, false);
    m_pSelected = row;
    if (row)
        row->SetState(kHUDItemSelected, true);
    PlaceWindows();
    return 1;
}

int CHUDTreeViewWindow::GetItemPos(HUD_POSITION& out, CHUDItem* item)
{
    CHUDTreeViewItem* row = AsTreeViewItem(item);
    if (!row || !row->GetContentWindow())
        return 0;
    // The position set by the last PlaceWindows, counted from the start of the content.
    out = row->GetContentWindow()->GetPos();
    return 1;
}

HUD_SIZE CHUDTreeViewWindow::GetContentSize()
{
    return m_pRoot->GetSize();
}

void CHUDTreeViewWindow::PlaceWindows()
{
    // The root's own indent of 40 cancels this start, so top-level rows begin at x 0 and their
    // children at x 40.
    HUD_POSITION at(-CHUDTreeViewItem::kIndent, 0);
    m_pRoot->PlaceWindows(at, true);
}

CHUDTreeViewItem* CHUDTreeViewWindow::HitItem(const HUD_POSITION& point, bool& onExpander)
{
    // Takes the scroll offset out and adds the root's indent, which HitTest subtracts again. With
    // offset (0, -60), a point at (10, 10) becomes (50, 70).
    const HUD_POSITION relative(point.x - m_ClientOffset.x + CHUDTreeViewItem::kIndent, point.y - m_ClientOffset.y);
    return m_pRoot->HitTest(relative, onExpander);
}

void CHUDTreeViewWindow::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDContainer::OnLButtonDown(message);
    bool onExpander = false;
    CHUDTreeViewItem* row = HitItem(message->m_Pos, onExpander);
    if (row && onExpander) {
        // A click on the expander leaves the selection as it is. SetState also measures the sizes
        // again, so handlers of event 4 can already ask for the new content size.
        row->SetState(kHUDItemExpanded, !row->HasState(kHUDItemExpanded));
        RaisePlainEvent(4);
    } else if (row && m_bSelectable) {
        CHUDTreeViewItem* previous = m_pSelected;
        if (previous && previous != row)
            previous->SetState(kHUDItemSelected, false);
        row->SetState(kHUDItemSelected, true);
        m_pSelected = row;
        // Selecting a row with children also toggles it, and event 4 goes out before event 117.
        if (row->GetChildCount() > 0) {
            row->SetState(kHUDItemExpanded, !row->HasState(kHUDItemExpanded));
            RaisePlainEvent(4);
        }
        // Raised even when the row was already selected; previous is then the row itself, and it
        // is null when nothing was selected.
        RaiseEvent(117, [this, row, previous] {
            CHUDNotifyMessage selection(117, nullptr, m_ID);
            selection.SetObject(0, row);
            selection.SetObject(1, previous);
            selection.SetWord(2, 1);
            return selection;
        });
    }
    PlaceWindows();
}

void CHUDTreeViewWindow::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseMove(message);
    if (!m_bHoverTracking)
        return;
    bool onExpander = false;
    CHUDTreeViewItem* row = HitItem(message->m_Pos, onExpander);
    // Moving within one row changes nothing. Leaving all rows gives null, which clears the
    // highlight below.
    if (row == m_pHovered)
        return;
    if (m_pHovered)
        m_pHovered->SetState(kHUDItemHover, false);
    m_pHovered = row;
    if (row)
        row->SetState(kHUDItemHover, true);
}

void CHUDTreeViewWindow::OnMouseLeave()
{
    CHUDContainer::OnMouseLeave();
    if (m_pHovered)
        m_pHovered->SetState(kHUDItemHover, false);
    m_pHovered = nullptr;
}

int CHUDTreeViewWindow::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    HUD_RECT clip = GetScreenRect();
    if (!CHUDDrawBatcher::IntersectClip(clip, message->m_Clip))
        return 0;
    const HUD_POSITION screen = GetScreenPos();
    // Starts from the same shifted origin as PlaceWindows, plus the scroll offset, so highlights
    // and expanders line up with the windows. The children are rendered afterwards and so lie over
    // the highlights.
    m_pRoot->Draw(HUD_POSITION(screen.x + m_ClientOffset.x - CHUDTreeViewItem::kIndent, screen.y + m_ClientOffset.y),
                  clip, message->m_State);
    RenderChildren(message);
    return 0;
}
