// CHUDTreeView: the scrolling tree of windows (window type 38, layout
// element "HUDTreeView"): a framed container holding the tree view window
// (id 5000) and, once a layout needs them, a vertical (5001) and a
// horizontal (5002) scroll bar. Selections the user makes come out as event
// 117 ("OnSelecteItem" in layouts) to the native and script handlers.
#pragma once

#include "HUDContainer.h"
#include "HUDSplitFrame.h"

class CHUDItem;
class CHUDScrollBar;
class CHUDTreeViewItem;
class CHUDTreeViewWindow;

constexpr int32_t kHUDTypeTreeView = 38;

class CHUDTreeView : public CHUDContainer {
public:
    CHUDTreeView(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDTreeView() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetSplitStyle(const HUDSplitStyle* style) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    CHUDTreeViewItem* GetItem(int32_t index);
    int32_t GetItemCount();
    CHUDTreeViewItem* GetChildItem(CHUDItem* item, int32_t index);
    // The container's count of child windows stays reachable beside the
    // items' count of child items.
    using CHUDContainer::GetChildCount;
    int32_t GetChildCount(CHUDItem* item);
    int IsExpanded(CHUDItem* item);

    // The content window should be made with GetTreeWindow() as its parent.
    CHUDTreeViewItem* InsertItem(CHUDWindow* content, int32_t index);
    CHUDTreeViewItem* InsertChildItem(CHUDItem* parent, CHUDWindow* content, int32_t index);
    int DeleteItem(CHUDItem* item);
    int DeleteChildItem(CHUDItem* parent, CHUDItem* item);
    int DeleteChildAt(CHUDItem* parent, int32_t index);
    // Not laid out again.
    void DeleteAllItems();
    int ExpandItem(CHUDItem* item);
    int CollapseItem(CHUDItem* item);
    void ExpandAll();
    void CollapseAll();
    // Selects (no event), re-lays out and scrolls the item to the top row.
    int SelectItem(CHUDItem* item);
    CHUDTreeViewItem* GetSelectedItem();
    CHUDWindow* GetItemWindow(CHUDItem* item);

    CHUDTreeViewWindow* GetTreeWindow() const { return m_pWindow; }
    CHUDScrollBar* GetHorizontalBar() const { return m_pHorizontal; }
    CHUDScrollBar* GetVerticalBar() const { return m_pVertical; }
    void Relayout();

private:
    CHUDScrollBar* CreateBar(bool vertical);
    void ScrollInner(bool vertical, int32_t position);

    CHUDSplitFrame m_Frame;
    CHUDTreeViewWindow* m_pWindow;
    CHUDScrollBar* m_pHorizontal = nullptr;
    CHUDScrollBar* m_pVertical = nullptr;
};
