/*
 * Implements a tree row with its caption, its expand button and its children, which it owns.
 * m_Size covers the row and, while expanded, the subtree below it; Measure builds it from the
 * children's stored sizes, and Remeasure carries a change up to the root. Draw, HitTest and
 * PlaceCaption walk down by these sizes, stepping from child to child by height, so a stale size
 * would shift both the picture and the mouse hits.
 */
#include "HUDTreeItem.h"

#include <algorithm>

#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTreeWindow.h"
#include "HUDWindow.h"

namespace {
// Hover only, selected only, both.
const HUDSplitStyle* HighlightStyle(uint32_t state)
{
    const bool hover = (state & kHUDItemHover) != 0;
    const bool selected = (state & kHUDItemSelected) != 0;
    return GetHUDRes()->GetSplitStyle(hover && selected ? 2112 : hover ? 2110 : 2111);
}
} // namespace

CHUDTreeItem::CHUDTreeItem(const std::u16string& caption, CHUDTreeItem* parent, CHUDWindow* owner)
    : CHUDItem(owner, kHUDItemTree), m_pParentItem(parent)
{
    m_pParent = parent;
    const HUDBGStyle* bg = owner ? owner->GetBGStyle() : nullptr;
    if (bg)
        m_Button.SetStyle(&bg->sets[0]);
    m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    if (m_pCaption) {
        m_pCaption->SetFont(owner ? owner->GetFontStyle() : nullptr);
        m_pCaption->SetFormat(CHUDText::kClip);
        m_pCaption->SetText(caption.c_str(), int32_t(caption.size()));
        // CaptionSize reports the extent, so the extent is set to the measured text size before
        // Measure runs.
        const HUD_SIZE size = m_pCaption->GetSize();
        m_pCaption->SetExtent(size.width, size.height);
    }
    Measure();
}

CHUDTreeItem::~CHUDTreeItem()
{
    // Deleting an item deletes its whole subtree but does not take the item out of its parent's
    // list; RemoveChild does both.
    for (CHUDTreeItem* child : m_Children)
        delete child;
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
}

HUD_SIZE CHUDTreeItem::CaptionSize() const
{
    if (m_bHidden || !m_pCaption)
        return HUD_SIZE();
    return m_pCaption->GetExtent();
}

void CHUDTreeItem::Measure()
{
    HUD_SIZE size = CaptionSize();
    size.width += m_Button.GetSize().width + kButtonGap;
    if (HasState(kHUDItemExpanded)) {
        // The root has no parent item and adds no indent to its children's widths. For the height,
        // a 16 high caption with two collapsed children of 16 gives 48 when expanded and 16 when
        // not.
        const int32_t indent = m_pParentItem ? kIndent : 0;
        for (const CHUDTreeItem* child : m_Children) {
            const HUD_SIZE childSize = child->GetSize();
            size.height += childSize.height;
            size.width = std::max(size.width, childSize.width + indent);
        }
    }
    m_Size = size;
}

void CHUDTreeItem::Remeasure()
{
    // Goes from this item upwards, because each parent reads its children's stored sizes. The
    // sizes below this item must already be right.
    for (CHUDTreeItem* item = this; item; item = item->m_pParentItem)
        item->Measure();
}

void CHUDTreeItem::SetState(uint32_t bits, bool on)
{
    const uint32_t before = m_State;
    CHUDItem::SetState(bits, on);
    // The XOR leaves the bits that really changed, so a hover change, or setting expanded twice,
    // costs no new measuring.
    if ((before ^ m_State) & kHUDItemExpanded)
        Remeasure();
}

int CHUDTreeItem::InsertChild(CHUDTreeItem* child, int32_t index)
{
    // An index equal to the count appends: with 3 children, 0 to 3 are valid. On 1 this item owns
    // the child; on 0 it does not. The child's parent link comes from its constructor and is not
    // set here.
    if (!child || index < 0 || index > int32_t(m_Children.size()))
        return 0;
    m_Children.insert(m_Children.begin() + index, child);
    Remeasure();
    return 1;
}

int CHUDTreeItem::RemoveChild(CHUDTreeItem* child)
{
    const auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found == m_Children.end())
        return 0;
    // The child leaves the list before it is deleted, so that Remeasure does not read a dead item.
    // After a result of 1 the caller's pointer is invalid.
    m_Children.erase(found);
    delete child;
    Remeasure();
    return 1;
}

void CHUDTreeItem::RemoveAllChildren()
{
    std::vector<CHUDTreeItem*> children;
    // The swap empties m_Children before the first delete, so the list holds no dead pointers at
    // any moment.
    children.swap(m_Children);
    for (CHUDTreeItem* child : children)
        delete child;
    Remeasure();
}

CHUDTreeItem* CHUDTreeItem::GetChild(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_Children.size()))
        return nullptr;
    return m_Children[size_t(index)];
}

bool CHUDTreeItem::HasChild(const CHUDItem* child) const
{
    for (const CHUDTreeItem* own : m_Children)
        if (static_cast<const CHUDItem*>(own) == child)
            return true;
    return false;
}

int CHUDTreeItem::HasGrandChildren() const
{
    for (const CHUDTreeItem* child : m_Children)
        if (!child->m_Children.empty())
            return 1;
    return 0;
}

// Walks up from item, so the cost is its depth and not the size of this subtree. An item contains
// itself; nullptr gives false.
bool CHUDTreeItem::Contains(const CHUDTreeItem* item) const
{
    for (; item; item = item->m_pParentItem)
        if (item == this)
            return true;
    return false;
}

// Sets the flag on all descendants but not on this item. Calling the base SetState avoids a walk
// to the root for each of them; instead each child is measured after its own subtree, and the
// caller finishes with Remeasure.
void CHUDTreeItem::SetExpandedBelow(bool on)
{
    for (CHUDTreeItem* child : m_Children) {
        child->CHUDItem::SetState(kHUDItemExpanded, on);
        child->SetExpandedBelow(on);
        child->Measure();
    }
}

void CHUDTreeItem::ExpandAll()
{
    SetExpandedBelow(true);
    Remeasure();
}

void CHUDTreeItem::CollapseAll()
{
    SetExpandedBelow(false);
    Remeasure();
}

// The point is relative to this item's top-left corner, and a row covers y from 1 to its height.
// With a 16 high caption, y 16 is still the caption, while y 20 becomes y 4 in the first child. x
// matters only for the button, so a row is hit over any width.
CHUDTreeItem* CHUDTreeItem::HitTest(const HUD_POSITION& point, bool& onButton)
{
    onButton = false;
    if (point.y > m_Size.height)
        return nullptr;
    const int32_t captionHeight = CaptionSize().height;
    if (point.y > 0 && point.y <= captionHeight) {
        onButton = !m_Children.empty() && point.x > 0 && point.x <= m_Button.GetSize().width;
        return this;
    }
    if (!HasState(kHUDItemExpanded))
        return nullptr;
    HUD_POSITION inner(point.x - kIndent, point.y - captionHeight);
    for (CHUDTreeItem* child : m_Children) {
        const int32_t height = child->GetSize().height;
        if (inner.y > 0 && inner.y <= height)
            return child->HitTest(inner, onButton);
        inner.y -= height;
    }
    return nullptr;
}

void CHUDTreeItem::PlaceCaption(const HUD_POSITION& origin)
{
    m_CaptionOrigin = HUD_POSITION(origin.x + (m_Children.empty() ? 0 : m_Button.GetSize().width + kButtonGap),
                                   origin.y);
    HUD_POSITION next(origin.x + kIndent, origin.y + CaptionSize().height);
    // Children are placed even while this item is collapsed.
    for (CHUDTreeItem* child : m_Children) {
        child->PlaceCaption(next);
        next.y += child->GetSize().height;
    }
}

const std::u16string& CHUDTreeItem::GetCaption() const
{
    return m_pCaption ? m_pCaption->GetText() : kHUDNoText;
}

void CHUDTreeItem::SetCaptionColor(uint32_t argb)
{
    if (m_pCaption)
        m_pCaption->SetColor(argb);
}

void CHUDTreeItem::HideCaption(bool hide)
{
    m_bHidden = hide;
    if (m_pCaption) {
        // The extent is set before Remeasure, which reads it through CaptionSize.
        const HUD_SIZE size = hide ? HUD_SIZE() : m_pCaption->GetSize();
        m_pCaption->SetExtent(size.width, size.height);
    }
    if (hide)
        m_Size = HUD_SIZE();
    else
        Remeasure();
}

void CHUDTreeItem::Draw(const HUD_POSITION& origin, const HUD_RECT& clip, int32_t renderState)
{
    const HUD_SIZE caption = CaptionSize();
    const HUD_SIZE button = m_Button.GetSize();
    // A hidden item skips its own row, but if expanded it still draws its children, starting at
    // its own y because its caption height counts as 0.
    if (!m_bHidden) {
        if (HasState(kHUDItemHover | kHUDItemSelected)) {
            // Every row's highlight starts at the window's left edge, however
            // deep the item sits.
            int32_t ancestors = 0;
            for (const CHUDTreeItem* item = m_pParentItem; item; item = item->m_pParentItem)
                ++ancestors;
            int32_t width = 0;
            if (auto* tree = dynamic_cast<CHUDTreeWindow*>(m_pOwner))
                width = std::max(tree->GetContentSize().width, tree->GetSize().width);
            m_Highlight.SetStyle(HighlightStyle(m_State));
            m_Highlight.SetSize(HUD_SIZE(width, caption.height));
            // Subtracting kIndent per ancestor cancels the indent gained on the way down: an item
            // with one ancestor starts at its origin.x, one with two at origin.x - kIndent, which
            // is the same column.
            m_Highlight.Draw(HUD_POSITION(origin.x + kIndent - kIndent * ancestors, origin.y), clip);
        }
        if (!m_Children.empty()) {
            m_Button.SetState(HasState(kHUDItemExpanded) ? 1 : 0);
            m_Button.Draw(HUD_POSITION(origin.x, origin.y + (caption.height - button.height) / 2), clip);
        }
        if (m_pCaption)
            m_pCaption->Draw(HUD_POSITION(origin.x + button.width + kButtonGap, origin.y), clip);
    }
    if (!HasState(kHUDItemExpanded))
        return;
    HUD_POSITION next(origin.x + kIndent, origin.y + caption.height);
    const int64_t clipTop = clip.y;
    const int64_t clipBottom = int64_t(clip.y) + clip.height;
    // Children wholly above or below the clip are skipped, but next.y still advances past them.
    // With a clip from 100 to 300, a 30 high child at 60 ends at 90 and is not drawn; one 50 high
    // ends at 110 and is.
    for (CHUDTreeItem* child : m_Children) {
        const int32_t height = child->GetSize().height;
        if (int64_t(next.y) + height >= clipTop && next.y <= clipBottom)
            child->Draw(next, clip, renderState);
        next.y += height;
    }
}
