/*
 * Keeps the geometry of a tree of rows, each with a cached size that covers its content and, while
 * expanded, the rows below it. Changes to the child list or the expanded bit refresh the sizes
 * from the item up to the root. Hit testing, window placement and drawing then walk down the tree
 * and step from sibling to sibling by these cached heights, so the sizes must be current before
 * any of them runs. The three walks use the same 40-unit indent per level and have to stay in
 * agreement.
 */
#include "HUDTreeViewItem.h"

#include <algorithm>

#include "HUDRes.h"
#include "HUDTreeViewWindow.h"

// The parent is recorded here, but the row joins its child list only through InsertChild, which
// the creator must call.
CHUDTreeViewItem::CHUDTreeViewItem(CHUDTreeViewWindow* owner, CHUDTreeViewItem* parent, CHUDWindow* content)
    : CHUDItem(owner, kHUDItemTreeView), m_pOwnerWindow(owner), m_pParentItem(parent), m_pContent(content)
{
    m_pParent = parent;
    const HUDBGStyle* bg = owner ? owner->GetBGStyle() : nullptr;
    if (bg)
        m_Expander.SetStyle(&bg->sets[0]);
    MeasureSelf();
}

CHUDTreeViewItem::~CHUDTreeViewItem()
{
    for (CHUDTreeViewItem* child : m_Children)
        delete child;
}

CHUDTreeViewItem* CHUDTreeViewItem::GetChild(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_Children.size()))
        return nullptr;
    return m_Children[size_t(index)];
}

bool CHUDTreeViewItem::HasChild(const CHUDItem* child) const
{
    for (const CHUDTreeViewItem* own : m_Children)
        if (static_cast<const CHUDItem*>(own) == child)
            return true;
    return false;
}

bool CHUDTreeViewItem::Contains(const CHUDTreeViewItem* item) const
{
    // Climbs from the given item through its parents, so the item must still be alive; null gives
    // false.
    for (; item; item = item->m_pParentItem)
        if (item == this)
            return true;
    return false;
}

int CHUDTreeViewItem::InsertChild(CHUDTreeViewItem* child, int32_t index)
{
    if (!child || index < 0 || index > int32_t(m_Children.size()))
        return 0;
    // An index equal to the count appends. From here on this item owns the child; after a result
    // of 0 the caller still does.
    m_Children.insert(m_Children.begin() + index, child);
    Remeasure();
    return 1;
}

int CHUDTreeViewItem::DetachChild(CHUDTreeViewItem* child)
{
    const auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found == m_Children.end())
        return 0;
    // Ownership passes to the caller, who has to delete the child.
    m_Children.erase(found);
    Remeasure();
    return 1;
}

void CHUDTreeViewItem::MeasureSelf()
{
    HUD_SIZE size;
    if (m_pContent)
        size = m_pContent->GetSize();
    if (!m_Children.empty())
        size.width += m_Expander.GetSize().width + kExpanderGap;
    const bool expanded = HasState(kHUDItemExpanded);
    // The root adds no indent, because its walks start one step to the left and cancel it.
    const int32_t indent = m_pParentItem ? kIndent : 0;
    for (const CHUDTreeViewItem* child : m_Children) {
        const HUD_SIZE childSize = child->GetSize();
        // Collapsed children still count towards the width but not the height. With content
        // 100x20, an expander 16 wide and one child 120x20, a row below the root is max(119, 160)
        // = 160 wide, and 20 high collapsed or 40 expanded.
        size.width = std::max(size.width, childSize.width + indent);
        if (expanded)
            size.height += childSize.height;
    }
    m_Size = size;
}

void CHUDTreeViewItem::Remeasure()
{
    // Goes upwards because each parent sums the cached sizes of its children.
    for (CHUDTreeViewItem* item = this; item; item = item->m_pParentItem)
        item->MeasureSelf();
}

void CHUDTreeViewItem::Measure()
{
    for (CHUDTreeViewItem* child : m_Children)
        child->Measure();
    MeasureSelf();
}

void CHUDTreeViewItem::SetState(uint32_t bits, bool on)
{
    const uint32_t before = m_State;
    CHUDItem::SetState(bits, on);
    // Measures only when the expanded bit really flipped; hover and selection changes leave the
    // sizes alone.
    if ((before ^ m_State) & kHUDItemExpanded)
        Remeasure();
}

CHUDTreeViewItem* CHUDTreeViewItem::HitTest(const HUD_POSITION& point, bool& onExpander)
{
    onExpander = false;
    if (point.y > m_Size.height)
        return nullptr;
    const int32_t contentHeight = m_pContent ? m_pContent->GetSize().height : 0;
    // A row excludes its top edge and includes its bottom one: at height 20, y 20 still belongs to
    // it and y 21 to the next, so neighbours never share a point. The x coordinate decides only
    // about the expander, not about the row.
    if (m_pContent && point.y > 0 && point.y <= contentHeight) {
        onExpander = !m_Children.empty() && point.x > 0 && point.x <= m_Expander.GetSize().width;
        return this;
    }
    if (!HasState(kHUDItemExpanded))
        return nullptr;
    HUD_POSITION inner(point.x - kIndent, point.y - contentHeight);
    for (CHUDTreeViewItem* child : m_Children) {
        const int32_t height = child->GetSize().height;
        if (inner.y > 0 && inner.y <= height)
            return child->HitTest(inner, onExpander);
        inner.y -= height;
    }
    return nullptr;
}

void CHUDTreeViewItem::PlaceWindows(HUD_POSITION& position, bool visible)
{
    if (m_pContent) {
        const int32_t shift = m_Children.empty() ? 0 : m_Expander.GetSize().width + kExpanderGap;
        m_pContent->SetPos(HUD_POSITION(position.x + shift, position.y));
        m_pContent->Show(visible);
        position.y += m_pContent->GetSize().height;
    }
    const bool childrenVisible = visible && HasState(kHUDItemExpanded);
    for (CHUDTreeViewItem* child : m_Children) {
        // Each child gets a copy, and the y it advances is dropped; the next sibling is placed by
        // the measured height instead. Rows under a collapsed item are therefore still positioned,
        // but hidden, without pushing later rows down.
        HUD_POSITION at(position.x + kIndent, position.y);
        child->PlaceWindows(at, childrenVisible);
        position.y += child->GetSize().height;
    }
}

void CHUDTreeViewItem::Draw(const HUD_POSITION& position, const HUD_RECT& clip, int32_t renderState)
{
    const int32_t contentHeight = m_pContent ? m_pContent->GetSize().height : 0;
    if (m_pContent && HasState(kHUDItemHover | kHUDItemSelected)) {
        int32_t ancestors = 0;
        for (const CHUDTreeViewItem* item = m_pParentItem; item; item = item->m_pParentItem)
            ++ancestors;
        const bool hover = HasState(kHUDItemHover);
        const bool selected = HasState(kHUDItemSelected);
        m_Highlight.SetStyle(GetHUDRes()->GetSplitStyle(hover && selected ? 2112 : hover ? 2110 : 2111));
        const int32_t width = m_pOwnerWindow
                                  ? std::max(m_pOwnerWindow->GetContentSize().width, m_pOwnerWindow->GetSize().width)
                                  : m_Size.width;
        m_Highlight.SetSize(HUD_SIZE(width, contentHeight));
        // Undoes the indentation so that the highlight starts at the left edge of the content at
        // any depth. A second-level row lies 40 to the right of that edge and has two ancestors,
        // the root included: 40 + 40 - 80 = 0.
        m_Highlight.Draw(HUD_POSITION(position.x + kIndent - kIndent * ancestors, position.y), clip);
    }
    if (m_pContent && !m_Children.empty()) {
        m_Expander.SetState(HasState(kHUDItemExpanded) ? 1 : 0);
        m_Expander.Draw(HUD_POSITION(position.x, position.y + (contentHeight - m_Expander.GetSize().height) / 2), clip);
    }
    if (!HasState(kHUDItemExpanded))
        return;
    HUD_POSITION next(position.x + kIndent, position.y + contentHeight);
    // Computed in 64 bits so that a large position plus a height cannot overflow. A child whose
    // whole subtree lies above or below the clip is skipped.
    const int64_t clipBottom = int64_t(clip.y) + clip.height;
    for (CHUDTreeViewItem* child : m_Children) {
        const int32_t height = child->GetSize().height;
        if (int64_t(next.y) + height >= clip.y && next.y <= clipBottom)
            child->Draw(next, clip, renderState);
        next.y += height;
    }
}
