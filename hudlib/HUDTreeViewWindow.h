// CHUDTreeViewWindow: the inner container of the tree view (window type 39).
// The content windows of the rows are its children; a tree of tree view
// items under a hidden, always expanded root arranges them. It draws the
// row highlights and expanders and turns clicks into expansion (event 4)
// and selection (event 117), both to the native handler.
#pragma once

#include "HUDContainer.h"

class CHUDItem;
class CHUDTreeViewItem;

constexpr int32_t kHUDTypeTreeViewWindow = 39;

class CHUDTreeViewWindow : public CHUDContainer {
public:
    CHUDTreeViewWindow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDTreeViewWindow() override;

    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;

    // Null when the index lies outside 0..count or the parent is of another
    // kind; the content window should be a child of this window.
    CHUDTreeViewItem* InsertItem(CHUDWindow* content, int32_t index);
    CHUDTreeViewItem* InsertChildItem(CHUDItem* parent, CHUDWindow* content, int32_t index);
    // Delete the item, its descendants and their content windows; no hover
    // or selection reference into the subtree survives. 1 when deleted.
    int DeleteItem(CHUDItem* item);
    int DeleteChildItem(CHUDItem* parent, CHUDItem* item);
    int DeleteChildAt(CHUDItem* parent, int32_t index);
    void DeleteAll();
    int ExpandItem(CHUDItem* item);
    int CollapseItem(CHUDItem* item);
    void ExpandAll();
    void CollapseAll();
    // Expands the ancestors and selects; no event.
    int SelectItem(CHUDItem* item);
    // The content window's position; 0 without one.
    int GetItemPos(HUD_POSITION& out, CHUDItem* item);
    HUD_SIZE GetContentSize();
    void SetSelectable(bool selectable) { m_bSelectable = selectable; }
    void SetHoverTracking(bool tracking) { m_bHoverTracking = tracking; }
    // The point relative to the window.
    CHUDTreeViewItem* HitItem(const HUD_POSITION& point, bool& onExpander);
    void PlaceWindows();

    CHUDTreeViewItem* GetRoot() const { return m_pRoot; }
    CHUDTreeViewItem* GetSelectedItem() const { return m_pSelected; }
    CHUDTreeViewItem* GetHoveredItem() const { return m_pHovered; }

private:
    int RemoveItem(CHUDTreeViewItem* parent, CHUDItem* item);
    void DeleteContentWindows(CHUDTreeViewItem* item);
    void SetExpandedBelow(CHUDTreeViewItem* item, bool on);
    void DropHoverAndSelection();

    CHUDTreeViewItem* m_pRoot;
    CHUDTreeViewItem* m_pHovered = nullptr;
    CHUDTreeViewItem* m_pSelected = nullptr;
    bool m_bSelectable = true;
    bool m_bHoverTracking = true;
};

// The tree view item behind an item pointer, or null for another kind.
CHUDTreeViewItem* AsTreeViewItem(CHUDItem* item);
