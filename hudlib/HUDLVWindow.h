// CHUDLVWindow: the scrolling inner window of the list view (window type
// 20). It keeps the rows (chains of cell items) in display order, places the
// cell windows (its children) in the columns, draws the hover and selection
// frames, selects rows by mouse and arrow keys and reports selection events
// (117, 119, 120) to its native handler.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDContainer.h"
#include "HUDSplitFrame.h"

class CHUDColumnSet;
class CHUDLVItem;
struct HUDSplitStyle;

constexpr int32_t kHUDTypeLVWindow = 20;

// Whether row a goes before row b (both row heads).
using HUDLVCompare = bool (*)(CHUDLVItem* a, CHUDLVItem* b);

class CHUDLVWindow : public CHUDContainer {
public:
    CHUDLVWindow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDLVWindow() override;

    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    int32_t NewChildID() override;
    // A cell window deleted by its owner leaves its cell without a window.
    void DeleteChild(CHUDWindow* window) override;

    void SetColumnSet(CHUDColumnSet* columns)
    {
        m_pColumns = columns;
        m_bLayoutValid = false;
    }
    CHUDColumnSet* GetColumnSet() const { return m_pColumns; }

    // 0 for a column outside the set, a cell of a row that has no cell in
    // the column before, or a column that row already has. Column 0 starts
    // a new row at the end.
    int AddCell(CHUDLVItem* cell);
    CHUDLVItem* GetCell(int32_t rowId, int32_t column) const;
    CHUDLVItem* GetCellAt(int32_t rowIndex, int32_t column) const;
    CHUDLVItem* FindCell(int32_t column, uint32_t data) const;
    // 1 when the row was found; its cell items go, and with the flag their
    // windows too.
    int DeleteRow(CHUDLVItem* row, bool deleteWindows);
    void DeleteAllRows(bool deleteWindows);
    // Every row out of the list, appended to 'rows' in display order, for
    // its owner to fill again and put back or delete: the cells keep their
    // windows, which stay children here. No selection or hover remains. A
    // row taken out is put back or deleted before the list draws again.
    void TakeAllRows(std::vector<CHUDLVItem*>& rows);
    // A row taken out (its head) back at the end, every cell under the row
    // id; 0 for a cell that is not a row head or a row still listed.
    int PutRow(CHUDLVItem* row, int32_t rowId);
    // A row taken out: its cells and their windows go.
    void DeleteTakenRow(CHUDLVItem* row);
    // The row with that id, else the last row; no event.
    void SelectRowById(int32_t rowId);
    void SortRows(HUDLVCompare compare);
    void ReverseRows();
    void Layout();
    // The neighbour; the row itself at the ends; null for no row.
    CHUDLVItem* PrevRow(CHUDLVItem* row) const;
    CHUDLVItem* NextRow(CHUDLVItem* row) const;
    // The point relative to the window.
    CHUDLVItem* RowFromPoint(const HUD_POSITION& point) const;

    int32_t GetRowCount() const { return int32_t(m_Rows.size()); }
    int32_t IndexOfRow(const CHUDLVItem* row) const;
    CHUDLVItem* GetRow(int32_t index) const;
    CHUDLVItem* GetSelectedRow() const { return m_pSelected; }
    // No event; a row that is not one of these rows clears the selection.
    void SetSelectedRow(CHUDLVItem* row);
    CHUDLVItem* GetHoveredRow() const { return m_pHovered; }
    HUD_SIZE GetContentSize() const { return m_ContentSize; }
    void SetHoverFrameStyle(const HUDSplitStyle* style) { m_pFrameStyles[kHover] = style; }
    void SetSelectFrameStyle(const HUDSplitStyle* style) { m_pFrameStyles[kSelected] = style; }
    void SetHoverSelectFrameStyle(const HUDSplitStyle* style) { m_pFrameStyles[kBoth] = style; }
    void SetDrawSelection(bool on) { m_bDrawSelection = on; }
    void SetRightClickSelects(bool on) { m_bRightClickSelects = on; }

private:
    enum EFrame { kSelected = 0, kHover = 1, kBoth = 2 };

    void Press(CHUDMouseMessage* message, int32_t reason);
    void Notify(int32_t type, CHUDLVItem* first, CHUDLVItem* second, int32_t reason);
    void DeleteCells(CHUDLVItem* row, bool deleteWindows);
    void DrawFrame(EFrame which, CHUDLVItem* row, const HUD_RECT& clip);
    // The rows from the index on; those above keep their places.
    void LayoutFrom(size_t index);
    void Relayout(size_t index);

    std::vector<CHUDLVItem*> m_Rows;
    CHUDLVItem* m_pHovered = nullptr;
    CHUDLVItem* m_pSelected = nullptr;
    CHUDColumnSet* m_pColumns = nullptr;
    HUD_SIZE m_ContentSize;
    bool m_bDirty = false;
    // The rows' places are what a full layout would give, for the column
    // set's stamp below.
    bool m_bLayoutValid = false;
    uint32_t m_LayoutStamp = 0;
    CHUDSplitFrame m_Frames[3];
    const HUDSplitStyle* m_pFrameStyles[3] = {};
    bool m_bRightClickSelects = true;
    bool m_bDrawSelection = true;
    int32_t m_NextId = 40000;
};
