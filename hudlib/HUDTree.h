// CHUDTree: the scrolling tree control (window type 37, layout element
// "HUDTree"): a framed container holding the inner tree window (id 5000) and
// two scroll bars (5001 horizontal, 5002 vertical), laid out again whenever
// the items or their expansion change. Selections the user makes come out
// as event 117 ("OnSelecteItem" in layouts) to the native and script
// handlers.
#pragma once

#include <functional>
#include <string>

#include "HUDContainer.h"
#include "HUDSplitFrame.h"

class CHUDItem;
class CHUDScrollBar;
class CHUDTreeItem;
class CHUDTreeWindow;

constexpr int32_t kHUDTypeTree = 37;

class CHUDTree : public CHUDContainer {
public:
    CHUDTree(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDTree() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetSplitStyle(const HUDSplitStyle* style) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    CHUDTreeItem* GetItem(int32_t index);
    int32_t GetItemCount();
    CHUDTreeItem* GetChildItem(CHUDItem* item, int32_t index);
    // The container's count of child windows stays reachable beside the
    // items' count of child items.
    using CHUDContainer::GetChildCount;
    int32_t GetChildCount(CHUDItem* item);
    int IsExpanded(CHUDItem* item);
    void SetItemColor(CHUDItem* item, uint32_t argb);

    CHUDTreeItem* InsertItem(const std::u16string& text, int32_t index);
    CHUDTreeItem* InsertChildItem(CHUDItem* parent, const std::u16string& text, int32_t index);
    int DeleteItem(CHUDItem* item);
    void DeleteAllItems();
    int ExpandItem(CHUDItem* item);
    void ExpandAll();
    void CollapseAll();
    // Selects (no event), re-lays out and scrolls the item to the top row.
    int SelectItem(CHUDItem* item);

    CHUDTreeWindow* GetTreeWindow() const { return m_pWindow; }
    CHUDScrollBar* GetHorizontalBar() const { return m_pHorizontal; }
    CHUDScrollBar* GetVerticalBar() const { return m_pVertical; }
    void Relayout();

private:
    void OnInnerSelection(CHUDMessage* message);

    CHUDSplitFrame m_Frame;
    CHUDTreeWindow* m_pWindow;
    CHUDScrollBar* m_pHorizontal;
    CHUDScrollBar* m_pVertical;
};

// The layout the tree and the tree view share: the frame's client area is
// split between the inner window and the scroll bars its content needs. A
// bar still missing is made by create when it is first needed.
void LayOutScrolledContent(CHUDSplitFrame& frame, CHUDWindow* inner, CHUDScrollBar*& horizontal,
                           CHUDScrollBar*& vertical, const std::function<CHUDScrollBar*(bool vertical)>& create,
                           const HUD_SIZE& content);
