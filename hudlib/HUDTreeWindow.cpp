/*
 * Runs a text tree in a single window: the captions are not child windows, so the window draws and
 * hit-tests the items itself, starting at a hidden root. Mouse input is turned into an item by its
 * position, then into state bits on that item, and reported as event 4 for expansion and 117 for
 * selection. Operations that alter the tree finish with PlaceCaptions, which refreshes the origins
 * that GetItemPos reads. The selected and hovered pointers do not own their items and must be
 * cleared before those are deleted.
 */
#include "HUDTreeWindow.h"

#include "HUDDrawBatcher.h"
#include "HUDStyles.h"
#include "HUDTreeItem.h"

CHUDTreeItem* AsTreeItem(CHUDItem* item)
{
    return item && item->GetKind() == kHUDItemTree ? static_cast<CHUDTreeItem*>(item) : nullptr;
}

CHUDTreeWindow::CHUDTreeWindow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeTreeWindow, parent, id, rect), m_pRoot(new CHUDTreeItem(u"", nullptr, this))
{
    // Must be open for the top-level items to appear, since a hidden root offers no button to open
    // it with.
    m_pRoot->SetState(kHUDItemExpanded, true);
    m_pRoot->HideCaption(true);
}

CHUDTreeWindow::~CHUDTreeWindow()
{
    m_pSelected = m_pHovered = nullptr;
    delete m_pRoot;
}

int32_t CHUDTreeWindow::ButtonColumnWidth() const
{
    // Once the root has grandchildren, nothing is taken off. Otherwise the result is the button's
    // normal width, which GetContentSize and Render both subtract, so the reported width matches
    // what is drawn.
    if (m_pRoot->HasGrandChildren() || !m_pBGStyle)
        return 0;
    return m_pBGStyle->sets[0].states[kStateNormal].width;
}

void CHUDTreeWindow::PlaceCaptions()
{
    // From -20: the invisible root's own indentation step cancels out.
    m_pRoot->PlaceCaption(HUD_POSITION(-CHUDTreeItem::kIndent, 0));
}

CHUDTreeItem* CHUDTreeWindow::InsertItem(const std::u16string& text, int32_t index)
{
    return InsertChildItem(m_pRoot, text, index);
}

CHUDTreeItem* CHUDTreeWindow::InsertChildItem(CHUDItem* parent, const std::u16string& text, int32_t index)
{
    CHUDTreeItem* under = AsTreeItem(parent);
    if (!under)
        return nullptr;
    auto* item = new CHUDTreeItem(text, under, this);
    if (!under->InsertChild(item, index)) {
        // InsertChild refused the index and did not take ownership, so the new item is freed here.
        delete item;
        return nullptr;
    }
    PlaceCaptions();
    return item;
}

void CHUDTreeWindow::ForgetSubtree(CHUDTreeItem* item)
{
    // Has to run while the subtree is still alive, because Contains follows the parents of the
    // selected and hovered items. Null pointers pass through unchanged.
    if (item->Contains(m_pSelected))
        m_pSelected = nullptr;
    if (item->Contains(m_pHovered))
        m_pHovered = nullptr;
}

int CHUDTreeWindow::DeleteItem(CHUDItem* item)
{
    // Found among the top-level items by address first, so that a nested or
    // unknown pointer is never followed.
    if (!item || !m_pRoot->HasChild(item) || item->GetKind() != kHUDItemTree)
        return 0;
    auto* tree = static_cast<CHUDTreeItem*>(item);
    ForgetSubtree(tree);
    m_pRoot->RemoveChild(tree);
    PlaceCaptions();
    return 1;
}

void CHUDTreeWindow::DeleteAllItems()
{
    // Cleared first, so that neither pointer is left on an item that is removed.
    m_pSelected = m_pHovered = nullptr;
    m_pRoot->RemoveAllChildren();
    PlaceCaptions();
}

int CHUDTreeWindow::ExpandItem(CHUDItem* item)
{
    CHUDTreeItem* tree = AsTreeItem(item);
    if (!tree)
        return 0;
    tree->SetState(kHUDItemExpanded, true);
    PlaceCaptions();
    return 1;
}

void CHUDTreeWindow::ExpandAll()
{
    // Sets the bit on the descendants; the root is open already.
    m_pRoot->ExpandAll();
    // The bits are cleared along with the pointers, or the items would go on being drawn as
    // selected or hovered. No selection event is raised.
    if (m_pSelected)
        m_pSelected->SetState(kHUDItemSelected, false);
    if (m_pHovered)
        m_pHovered->SetState(kHUDItemHover, false);
    m_pSelected = m_pHovered = nullptr;
    PlaceCaptions();
}

void CHUDTreeWindow::CollapseAll()
{
    // The root itself is not collapsed, so the top-level items remain in view.
    m_pRoot->CollapseAll();
    if (m_pSelected)
        m_pSelected->SetState(kHUDItemSelected, false);
    if (m_pHovered)
        m_pHovered->SetState(kHUDItemHover, false);
    m_pSelected = m_pHovered = nullptr;
    PlaceCaptions();
}

int CHUDTreeWindow::SelectItem(CHUDItem* item)
{
    // Null gets through and clears the selection, while an item of another kind gives 0.
    if (item && !AsTreeItem(item))
        return 0;
    auto* tree = static_cast<CHUDTreeItem*>(item);
    // Selecting the same item again succeeds at once, without opening ancestors that were
    // collapsed in the meantime.
    if (tree == m_pSelected)
        return 1;
    if (tree)
        for (CHUDTreeItem* up = tree->GetParentItem(); up; up = up->GetParentItem())
            up->SetState(kHUDItemExpanded, true);
    if (m_pSelected)
        m_pSelected->SetState(kHUDItemSelected, false);
    m_pSelected = tree;
    if (tree)
        tree->SetState(kHUDItemSelected, true);
    PlaceCaptions();
    return 1;
}

int CHUDTreeWindow::GetItemPos(HUD_POSITION& out, CHUDItem* item)
{
    CHUDTreeItem* tree = AsTreeItem(item);
    if (!tree)
        return 0;
    // As recorded by the last PlaceCaptions, which starts at y 0 and leaves the scroll offset out.
    out = tree->GetCaptionOrigin();
    return 1;
}

CHUDTreeItem* CHUDTreeWindow::ItemFromPoint(const HUD_POSITION& point, bool& onButton)
{
    // Turns a window point into one relative to the root: with offset (0, -60), the point (30, 10)
    // becomes (50, 70). The 20 added to x makes up for the root starting at -20.
    const HUD_POSITION relative(point.x - m_ClientOffset.x + CHUDTreeItem::kIndent, point.y - m_ClientOffset.y);
    return m_pRoot->HitTest(relative, onButton);
}

HUD_SIZE CHUDTreeWindow::GetContentSize()
{
    m_ContentSize = m_pRoot->GetSize();
    // With a root 200 wide and a button 16 wide, a tree without grandchildren reports 184.
    m_ContentSize.width -= ButtonColumnWidth();
    return m_ContentSize;
}

void CHUDTreeWindow::RaiseSelection(CHUDTreeItem* item, CHUDTreeItem* previous)
{
    RaiseEvent(117, [this, item, previous] {
        CHUDNotifyMessage message(117, nullptr, m_ID);
        // The first object is the item now selected and the second the one before it, which may be
        // null or the same item.
        message.SetObject(0, item);
        message.SetObject(1, previous);
        message.SetWord(2, 1);
        return message;
    });
}

void CHUDTreeWindow::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    bool onButton = false;
    CHUDTreeItem* item = ItemFromPoint(message->m_Pos, onButton);
    // A click beside the items keeps the current selection.
    if (!item)
        return;
    if (onButton) {
        // The button toggles the item without selecting it.
        item->SetState(kHUDItemExpanded, !item->HasState(kHUDItemExpanded));
        RaisePlainEvent(4);
    } else {
        CHUDTreeItem* previous = m_pSelected;
        if (previous && previous != item)
            previous->SetState(kHUDItemSelected, false);
        m_pSelected = item;
        item->SetState(kHUDItemSelected, true);
        // An item with children opens or closes as it is selected; event 4 is raised before the
        // selection event.
        if (item->GetChildCount() > 0) {
            item->SetState(kHUDItemExpanded, !item->HasState(kHUDItemExpanded));
            RaisePlainEvent(4);
        }
        RaiseSelection(item, previous);
    }
    PlaceCaptions();
}

void CHUDTreeWindow::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    bool onButton = false;
    CHUDTreeItem* item = ItemFromPoint(message->m_Pos, onButton);
    // The bits change only when the pointer crosses to another item or off the items, where the
    // result is null.
    if (item == m_pHovered)
        return;
    if (m_pHovered)
        m_pHovered->SetState(kHUDItemHover, false);
    m_pHovered = item;
    if (item)
        item->SetState(kHUDItemHover, true);
}

void CHUDTreeWindow::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    if (m_pHovered)
        m_pHovered->SetState(kHUDItemHover, false);
    m_pHovered = nullptr;
}

int CHUDTreeWindow::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    HUD_RECT clip = GetScreenRect();
    if (!CHUDDrawBatcher::IntersectClip(clip, message->m_Clip))
        return 0;
    const HUD_POSITION screen = GetScreenPos();
    // Combines the scroll offset, the root's indent and the button column: at screen x 100 with no
    // scrolling and a button 16 wide, drawing starts at 100 - 20 - 16 = 64.
    const HUD_POSITION origin(screen.x + m_ClientOffset.x - CHUDTreeItem::kIndent - ButtonColumnWidth(),
                              screen.y + m_ClientOffset.y);
    m_pRoot->Draw(origin, clip, message->m_State);
    return 0;
}
