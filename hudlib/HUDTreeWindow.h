// CHUDTreeWindow: the inner window of the tree control (window type 40). It
// owns an invisible root item whose children are the top-level items, draws
// and hit-tests them, and turns presses into expansion and selection. Its
// events (4 content changed, 117 selection) go to the native handler only;
// the tree control forwards what it wants.
#pragma once

#include <string>

#include "HUDWindow.h"

class CHUDItem;
class CHUDTreeItem;

constexpr int32_t kHUDTypeTreeWindow = 40;

class CHUDTreeWindow : public CHUDWindow {
public:
    CHUDTreeWindow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDTreeWindow() override;

    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;

    // Null when the index lies outside 0..count (nothing is inserted).
    CHUDTreeItem* InsertItem(const std::u16string& text, int32_t index);
    CHUDTreeItem* InsertChildItem(CHUDItem* parent, const std::u16string& text, int32_t index);
    // Top-level items only: 1 when deleted with their subtree. No hover or
    // selection reference into the deleted subtree survives.
    int DeleteItem(CHUDItem* item);
    void DeleteAllItems();
    int ExpandItem(CHUDItem* item);
    void ExpandAll();
    void CollapseAll();
    // Expands the ancestors and selects; no event. 0 for another kind.
    int SelectItem(CHUDItem* item);
    // The recorded caption origin; 0 for another kind.
    int GetItemPos(HUD_POSITION& out, CHUDItem* item);
    // The point relative to the window.
    CHUDTreeItem* ItemFromPoint(const HUD_POSITION& point, bool& onButton);
    HUD_SIZE GetContentSize();

    CHUDTreeItem* GetRoot() const { return m_pRoot; }
    CHUDTreeItem* GetSelectedItem() const { return m_pSelected; }
    CHUDTreeItem* GetHoveredItem() const { return m_pHovered; }

private:
    // The expand button's width, when no top-level item has children.
    int32_t ButtonColumnWidth() const;
    void PlaceCaptions();
    void RaiseSelection(CHUDTreeItem* item, CHUDTreeItem* previous);
    // Clears the hover and selection references that lie in the subtree.
    void ForgetSubtree(CHUDTreeItem* item);

    HUD_SIZE m_ContentSize;
    CHUDTreeItem* m_pRoot;
    CHUDTreeItem* m_pSelected = nullptr;
    CHUDTreeItem* m_pHovered = nullptr;
};

// The tree item behind an item pointer, or null for another kind.
CHUDTreeItem* AsTreeItem(CHUDItem* item);
