// CHUDTreeViewItem: one row of a tree view (item kind 4). The row shows a
// content window (any window, a child of the tree view window) with an
// expander in front when the item has children; the item owns its child
// items and arranges, measures and hit-tests the rows below it.
#pragma once

#include <vector>

#include "HUDBGImage.h"
#include "HUDItem.h"
#include "HUDSplitFrame.h"

class CHUDTreeViewWindow;

class CHUDTreeViewItem : public CHUDItem {
public:
    static constexpr int32_t kIndent = 40;
    static constexpr int32_t kExpanderGap = 3;

    // content may be null (the root).
    CHUDTreeViewItem(CHUDTreeViewWindow* owner, CHUDTreeViewItem* parent, CHUDWindow* content);
    // Deletes the children; the owner deletes the content windows.
    ~CHUDTreeViewItem() override;

    // A change of the expanded bit measures the item and its ancestors again.
    void SetState(uint32_t bits, bool on) override;
    void Draw(const HUD_POSITION& position, const HUD_RECT& clip, int32_t renderState) override;

    CHUDTreeViewItem* GetParentItem() const { return m_pParentItem; }
    CHUDWindow* GetContentWindow() const { return m_pContent; }
    int32_t GetChildCount() const { return int32_t(m_Children.size()); }
    CHUDTreeViewItem* GetChild(int32_t index) const;
    const std::vector<CHUDTreeViewItem*>& GetChildren() const { return m_Children; }
    // By address only: the item is not followed.
    bool HasChild(const CHUDItem* child) const;
    bool Contains(const CHUDTreeViewItem* item) const;
    // 1, or 0 outside 0..count.
    int InsertChild(CHUDTreeViewItem* child, int32_t index);
    // Takes the child out of the list (not deleted); 1 when it was there.
    int DetachChild(CHUDTreeViewItem* child);
    HUD_SIZE GetExpanderSize() const { return m_Expander.GetSize(); }

    // The item, then each ancestor.
    void Remeasure();
    // Every descendant first, then the item.
    void Measure();

    // The point relative to the item's top-left.
    CHUDTreeViewItem* HitTest(const HUD_POSITION& point, bool& onExpander);
    // Moves and shows the content windows of the item and its descendants.
    void PlaceWindows(HUD_POSITION& position, bool visible);

private:
    void MeasureSelf();

    CHUDTreeViewWindow* m_pOwnerWindow;
    CHUDTreeViewItem* m_pParentItem;
    CHUDWindow* m_pContent;
    std::vector<CHUDTreeViewItem*> m_Children;
    CHUDBGImage m_Expander;
    CHUDSplitFrame m_Highlight;
};
