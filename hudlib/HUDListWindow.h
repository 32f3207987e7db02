// CHUDListWindow: the inner window of the list control (window type 19). It
// owns the rows (list items), draws them in the owner's columns with the
// hover and selection frame, hit-tests them and turns mouse and arrow keys
// into selection. Its events (117, 119, 120) go to the native handler only;
// the list re-raises them under its own id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDSplitFrame.h"
#include "HUDWindow.h"

class CHUDColumnSet;
class CHUDItem;
class CHUDListItem;

constexpr int32_t kHUDTypeListWindow = 19;

class CHUDListWindow : public CHUDWindow {
public:
    CHUDListWindow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDListWindow() override;

    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    // The set is borrowed; 1.
    int SetColumns(CHUDColumnSet* columns);
    CHUDColumnSet* GetColumns() const { return m_pColumns; }
    // index 0 to the row count; null otherwise. One empty cell per column
    // after the first.
    CHUDListItem* InsertItem(const std::u16string& text, int32_t index);
    // 0 for null or an item that is no list item.
    int SetItemText(CHUDItem* row, const std::u16string& text);
    // 0 when there are no rows.
    int DeleteAllItems();
    int32_t IndexOf(const CHUDItem* row) const;
    // The point relative to the window.
    CHUDListItem* ItemFromPoint(const HUD_POSITION& point);
    HUD_SIZE GetContentSize();

    int32_t GetItemCount() const { return int32_t(m_Rows.size()); }
    CHUDListItem* GetItem(int32_t index) const;
    CHUDListItem* GetSelectedItem() const { return m_pSelected; }
    // Sets (or with null clears) the selection; no event.
    void SetSelectedItem(CHUDListItem* row) { m_pSelected = row; }
    CHUDListItem* GetHoveredItem() const { return m_pHovered; }
    void SetRightClickSelects(bool on) { m_bRightClickSelects = on; }
    bool GetRightClickSelects() const { return m_bRightClickSelects; }
    void InvalidateLayout() { m_bLayoutValid = false; }

private:
    void Press(CHUDMouseMessage* message, int32_t reason);
    // A notify message of the type, native handler only.
    void Notify(int32_t type, CHUDListItem* first, CHUDListItem* second, int32_t reason);

    std::vector<CHUDListItem*> m_Rows;
    CHUDListItem* m_pHovered = nullptr;
    CHUDListItem* m_pSelected = nullptr;
    CHUDSplitFrame m_RowFrame;
    bool m_bLayoutValid = false;
    int32_t m_ContentWidth = 0;
    int32_t m_ContentHeight = 0;
    CHUDColumnSet* m_pColumns = nullptr;
    bool m_bRightClickSelects = true;
};
